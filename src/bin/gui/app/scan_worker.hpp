#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/scan_state.hpp"
#include "scan/folder_scan.hpp"
#include "shell/wake.hpp"
#include "survey/directory_survey.hpp"
#include "system/executor.hpp"
#include "text/glyph_advances.hpp"

namespace tarvok::gui {

// The failure screen's words when a scan ran out of memory, and when no thread could be
// started for it (the system refuses one when it has no memory or threads to spare).
inline constexpr std::string_view SCAN_OUT_OF_MEMORY = MEMORY_RAN_OUT;
inline constexpr std::string_view SCAN_NOT_STARTED =
    "could not start the scan: out of memory or threads";

// What a large root is surveyed with: the window's font (a copy that owns its table) and the
// window's threads for surveys.
struct RootSurveyor {
    GlyphAdvances advances;
    std::shared_ptr<PartsPool> pool;
};

// Everything one scan's worker owns: the folder, its handles on the shared records, what to
// survey the result's root with, and the window's wake, rung once the outcome is stored.
struct ScanJob {
    std::string root_path;
    std::shared_ptr<ScanProgress> progress;
    std::shared_ptr<std::atomic<bool>> finished_flag;
    std::shared_ptr<SharedScanState> shared_state;
    std::optional<RootSurveyor> surveyor = std::nullopt;
    std::shared_ptr<Wake> wake = nullptr;
    // Made with the job, while there is memory to make it.
    std::string out_of_memory = std::string(SCAN_OUT_OF_MEMORY);
};

// A scan's result as the window takes it: a large root surveyed by `surveyor` when given, so
// that the window can show it on the first frame that finds it.
Finished finished_scan(FileNode root, std::vector<SkippedEntry> skipped_entries,
                       const std::optional<RootSurveyor>& surveyor);

// The worker's whole body: scans, raises the finished flag, surveys a large root, then stores
// the outcome in the shared state, replacing whatever is there, and rings the wake. Running out of
// memory anywhere on the way ends in Failed with SCAN_OUT_OF_MEMORY, what the scan built freed by
// then; no exception leaves it.
void run_scan_job(ScanJob job);

// Runs the job on a new detached thread. Returns the system's description when no thread could
// be created; the job has then not run.
std::optional<std::string> start_scan_worker(ScanJob job);

}  // namespace tarvok::gui
