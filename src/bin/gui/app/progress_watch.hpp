#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "shell/wake.hpp"
#include "walk/scan_progress.hpp"

namespace tarvok::gui {

// What the scanning screen shows of a scan's progress: the count and the path as the scan's
// threads last wrote them.
struct ProgressLook {
    std::uint64_t files_scanned = 0;
    std::optional<std::string> current_path;

    friend bool operator==(const ProgressLook&, const ProgressLook&) = default;
};

// Reads `progress`, taking its path lock: the caller may hold the shared scan state's lock but
// nothing that the scan's threads hold while they write.
ProgressLook look_at(ScanProgress& progress);

// Rings the window's wake when a running scan's progress moves away from what the window last
// showed of it. The scan's threads count entries by the thousand a second and tell no one; so
// that the window can wait while the scan stands still (a folder on a server that does not
// answer) and follow it again as soon as it moves, this watch looks at the progress and rings
// once for each look the window has not shown. It looks once per LOOK_PERIOD, about a refresh
// of a common display, after the window last drew something new, and half as often after each
// look that finds nothing new, down to once per LONGEST_LOOK_PERIOD: a scan waiting for hours
// on a dead server costs next to nothing, and the frames resume within that time once it moves.
//
// - The frame's thread hands over each look a frame drew, with the progress it is of (shown()),
//   and stop() once no scan is on screen, which lets go of the progress.
// - The watch's thread, started by the first shown(), looks only while it has a progress, and
//   rings at most once per look handed over. The destructor stops and joins it.
// Without a wake, or where no thread can be started, nothing watches: shown() returns false,
// and the window must keep drawing while the scan runs.
class ProgressWatch {
public:
    static constexpr std::chrono::milliseconds LOOK_PERIOD{16};
    static constexpr std::chrono::milliseconds LONGEST_LOOK_PERIOD{256};

    explicit ProgressWatch(std::shared_ptr<Wake> wake) : wake_(std::move(wake)) {}
    ~ProgressWatch();
    ProgressWatch(const ProgressWatch&) = delete;
    ProgressWatch& operator=(const ProgressWatch&) = delete;

    // Whether the wake rings once the progress moves from `look`.
    bool shown(std::shared_ptr<ScanProgress> progress, ProgressLook look);
    void stop();

    // How many times the watch's thread has been due to look while it had a progress (it looks
    // only once the window has drawn its last ring), for tests: a few of them that ring nothing
    // show that a scan standing still draws no frames.
    [[nodiscard]] std::uint64_t looks() const { return looks_.load(); }

private:
    void watch();

    std::shared_ptr<Wake> wake_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::shared_ptr<ScanProgress> progress_;  // null while no scan is on screen
    ProgressLook shown_;
    bool rung_ = false;  // for shown_
    std::chrono::milliseconds period_ = LOOK_PERIOD;
    bool stopping_ = false;
    bool refused_ = false;  // no thread could be started
    std::optional<std::thread> thread_;
    std::atomic<std::uint64_t> looks_{0};
};

}  // namespace tarvok::gui
