/*
 * Runs one scan on a detached thread and publishes its result through the shared state. The scan
 * itself holds no lock; the mutex covers just the final swap.
 */
#include "app/scan_worker.hpp"

#include <system_error>
#include <thread>
#include <utility>

namespace tarvok::gui {

void run_scan_job(ScanJob job) {
    auto outcome = scan_folder(job.root_path, *job.progress).result;
    // The worker's own handle on the progress goes first, so once the flag reads true this thread
    // no longer holds that record.
    job.progress.reset();
    job.finished_flag->store(true);
    ScanState next = outcome.has_value()
                         ? ScanState{Finished{std::move(outcome.value().root),
                                              std::move(outcome.value().skipped_entries)}}
                         : ScanState{Failed{outcome.error().text}};
    ScanState replaced;
    {
        std::lock_guard lock(job.shared_state->mutex);
        replaced = std::exchange(job.shared_state->state, std::move(next));
    }
    // `replaced` (the window's Scanning value) is released here, outside the lock.
}

std::optional<std::string> start_scan_worker(ScanJob job) {
    try {
        // Moved into the thread, the job keeps the shared records alive after the caller drops its
        // handles.
        std::thread(run_scan_job, std::move(job)).detach();
    } catch (const std::system_error& error) {
        return error.what();
    }
    return std::nullopt;
}

}  // namespace tarvok::gui
