#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/scan_state.hpp"
#include "text/glyph_advances.hpp"
#include "volume/folder_scan.hpp"

namespace tarvok::gui {

// Everything one scan's worker owns: the folder, its handles on the shared records, and the
// window's font to survey the result's root with (a copy that owns its table).
struct ScanJob {
    std::string root_path;
    std::shared_ptr<ScanProgress> progress;
    std::shared_ptr<std::atomic<bool>> finished_flag;
    std::shared_ptr<SharedScanState> shared_state;
    std::optional<GlyphAdvances> advances = std::nullopt;
};

// A scan's result as the window takes it: a large root surveyed with `advances` when given, so
// that the window can show it on the first frame that finds it.
Finished finished_scan(FileNode root, std::vector<SkippedEntry> skipped_entries,
                       const std::optional<GlyphAdvances>& advances);

// The worker's whole body: scans, raises the finished flag, surveys a large root, then stores
// the outcome in the shared state, replacing whatever is there.
void run_scan_job(ScanJob job);

// Runs the job on a new detached thread. Returns the system's description when no thread could
// be created; the job has then not run.
std::optional<std::string> start_scan_worker(ScanJob job);

}  // namespace tarvok::gui
