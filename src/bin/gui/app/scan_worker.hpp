#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "app/scan_state.hpp"
#include "volume/folder_scan.hpp"

namespace tarvok::gui {

// Everything one scan's worker owns: the folder and its handles on the shared records.
struct ScanJob {
    std::string root_path;
    std::shared_ptr<ScanProgress> progress;
    std::shared_ptr<std::atomic<bool>> finished_flag;
    std::shared_ptr<SharedScanState> shared_state;
};

// The worker's whole body: scans, raises the finished flag, then stores the outcome in the
// shared state, replacing whatever is there.
void run_scan_job(ScanJob job);

// Runs the job on a new detached thread. Returns the system's description when no thread could
// be created; the job has then not run.
std::optional<std::string> start_scan_worker(ScanJob job);

}  // namespace tarvok::gui
