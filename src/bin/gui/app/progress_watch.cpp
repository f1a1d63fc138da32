/*
 * Lets one background thread poll a scan's progress and ring the wake when it differs from the
 * look last drawn. The frame's thread stores each drawn look under mutex_ and clears rung_; the
 * watch's thread compares against that look and sets rung_. That thread releases mutex_ while it
 * reads the progress or rings.
 */
#include "app/progress_watch.hpp"

#include <algorithm>
#include <utility>

#include "system/executor.hpp"

namespace tarvok::gui {

ProgressLook look_at(ScanProgress& progress) {
    ProgressLook look;
    look.files_scanned = progress.files_scanned.load(std::memory_order_relaxed);
    std::lock_guard lock(progress.current_path_mutex);
    look.current_path = progress.current_path;
    return look;
}

ProgressWatch::~ProgressWatch() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so the thread cannot miss it between testing its condition and
        // sleeping.
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_) thread_->join();
}

bool ProgressWatch::shown(std::shared_ptr<ScanProgress> progress, ProgressLook look) {
    if (!wake_) return false;
    {
        std::lock_guard lock(mutex_);
        if (!thread_ && !refused_) {
            thread_ = start_joinable([this] { watch(); });
            refused_ = !thread_;
        }
        if (refused_) return false;
        // Only a thread waiting without a progress needs notifying; otherwise its timed wait ends
        // by itself.
        const bool woke = !progress_;
        if (woke || look != shown_) period_ = LOOK_PERIOD;
        progress_ = std::move(progress);
        shown_ = std::move(look);
        rung_ = false;
        if (!woke) return true;
    }
    changed_.notify_one();
    return true;
}

void ProgressWatch::stop() {
    std::lock_guard lock(mutex_);
    progress_.reset();
}

void ProgressWatch::watch() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || progress_; });
        // Between looks the frame's thread may hand over what it drew, or stop watching.
        changed_.wait_for(lock, period_, [&] { return stopping_; });
        if (stopping_) return;
        if (!progress_) continue;
        looks_.fetch_add(1);
        if (rung_) continue;
        // This copy keeps the progress alive if stop() runs while the lock is released.
        const std::shared_ptr<ScanProgress> progress = progress_;
        lock.unlock();
        ProgressLook look = look_at(*progress);
        lock.lock();
        // Compared with what the window showed meanwhile, which may be newer than the look.
        if (progress != progress_ || rung_) continue;
        if (look == shown_) {
            // 16 ms grows to 32, 64, 128 and 256, then stays there.
            period_ = std::min(period_ * 2, LONGEST_LOOK_PERIOD);
            continue;
        }
        period_ = LOOK_PERIOD;
        // Set before unlocking, so a shown() that runs during the ring can clear it for good.
        rung_ = true;
        lock.unlock();
        wake_->ring();
        lock.lock();
    }
}

}  // namespace tarvok::gui
