/*
 * Passes a layout from a worker to the job through a heap block that both own: the worker fills it
 * under the mutex, take() empties it under the same one. The worker captures copies, not the job
 * itself, so the job may be destroyed meanwhile.
 */
#include "treemap/layout_job.hpp"

#include <mutex>
#include <utility>

#include "system/executor.hpp"

namespace tarvok::gui {

struct LayoutJob::Shared {
    std::mutex mutex;
    bool done = false;
    std::optional<TreemapGeometry> geometry;
};

bool LayoutJob::start(const ChildList& children, const ImRect& area, ImVec2 scale) {
    if (running()) return false;
    // A new block for each run, which drops an earlier result nobody took.
    auto shared = std::make_shared<Shared>();
    // The copy shares the list's storage: the thread reads the very children shown.
    run_apart([shared, list = children, area, scale, wake = wake_] {
        // Computed before locking, so running() never waits out a layout.
        TreemapGeometry geometry = lay_out_treemap(as_span(list), area, scale);
        {
            std::lock_guard lock(shared->mutex);
            shared->geometry = std::move(geometry);
            shared->done = true;
        }
        if (wake) wake->ring();
    });
    shared_ = std::move(shared);
    list_ = children.watch();
    area_ = area;
    scale_ = scale;
    return true;
}

bool LayoutJob::running() const {
    if (!shared_) return false;
    std::lock_guard lock(shared_->mutex);
    return !shared_->done;
}

std::optional<TreemapGeometry> LayoutJob::take() {
    if (!shared_) return std::nullopt;
    std::lock_guard lock(shared_->mutex);
    // A plain move would leave the optional engaged, and a second take() would return a moved-from
    // geometry.
    return std::exchange(shared_->geometry, std::nullopt);
}

bool LayoutJob::made_for(const ChildList& children, const ImRect& area, ImVec2 scale) const {
    return shared_ && list_.watches(children) && area_.Min.x == area.Min.x &&
           area_.Min.y == area.Min.y && area_.Max.x == area.Max.x && area_.Max.y == area.Max.y &&
           scale_.x == scale.x && scale_.y == scale.y;
}

}  // namespace tarvok::gui
