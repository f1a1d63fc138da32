#include "app/scan_worker.hpp"

#include <new>
#include <stdexcept>
#include <utility>

namespace tarvok::gui {
namespace {

// The scan is over: the progress goes, and the flag rises before the result is stored.
void raise_finished(ScanJob& job) {
    job.progress.reset();
    job.finished_flag->store(true);
}

// What the scan ends in. Out of memory, the tree built so far has been freed on the way here.
ScanState outcome_of(ScanJob& job) {
    try {
        auto outcome = scan_folder(job.root_path, *job.progress).result;
        raise_finished(job);
        if (!outcome) return Failed{outcome.error().text};
        return finished_scan(std::move(outcome.value().root),
                             std::move(outcome.value().skipped_entries), job.surveyor);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
        // A list asked to grow past what memory can hold.
    }
    raise_finished(job);
    return Failed{std::move(job.out_of_memory)};
}

}  // namespace

Finished finished_scan(FileNode root, std::vector<SkippedEntry> skipped_entries,
                       const std::optional<RootSurveyor>& surveyor) {
    std::shared_ptr<const DirectorySurvey> survey;
    if (surveyor && root.children.size() >= SURVEYED_APART_FROM) {
        survey = std::make_shared<const DirectorySurvey>(
            survey_beside_frames(root.children, surveyor->advances, *surveyor->pool));
    }
    return Finished{std::move(root), std::move(skipped_entries), std::move(survey)};
}

void run_scan_job(ScanJob job) {
    ScanState next = outcome_of(job);
    ScanState replaced;
    {
        std::lock_guard lock(job.shared_state->mutex);
        replaced = std::exchange(job.shared_state->state, std::move(next));
    }
    if (job.wake) job.wake->ring();
    // `replaced` (the window's Scanning value) is released here, outside the lock.
}

std::optional<std::string> start_scan_worker(ScanJob job) {
    return try_run_apart([job = std::move(job)]() mutable { run_scan_job(std::move(job)); });
}

}  // namespace tarvok::gui
