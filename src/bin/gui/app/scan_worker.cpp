#include "app/scan_worker.hpp"

#include <utility>

namespace tarvok::gui {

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
    auto outcome = scan_folder(job.root_path, *job.progress).result;
    job.progress.reset();
    job.finished_flag->store(true);
    ScanState next =
        outcome.has_value()
            ? ScanState{finished_scan(std::move(outcome.value().root),
                                      std::move(outcome.value().skipped_entries), job.surveyor)}
            : ScanState{Failed{outcome.error().text}};
    ScanState replaced;
    {
        std::lock_guard lock(job.shared_state->mutex);
        replaced = std::exchange(job.shared_state->state, std::move(next));
    }
    // `replaced` (the window's Scanning value) is released here, outside the lock.
}

std::optional<std::string> start_scan_worker(ScanJob job) {
    return try_run_apart([job = std::move(job)]() mutable { run_scan_job(std::move(job)); });
}

}  // namespace tarvok::gui
