#pragma once

#include <atomic>
#include <functional>
#include <mutex>

namespace tarvok::gui {

// How work done off the window's thread (a scan, a layout, a survey, a call on storage) tells
// the window that it has something new to show. The window waits for input while nothing it
// draws changes by itself; a ring ends that wait, and the frame after it shows what the work
// brought. Ring once per piece of news, never once per entry read: a ring costs an atomic
// exchange, and ends the window's wait at most once per frame.
class Wake {
public:
    virtual ~Wake() = default;
    // From any thread, at any time, also once the window is gone.
    virtual void ring() = 0;
};

// The window's own wake. `post` ends the window's wait for events (glfwPostEmptyEvent) and must
// be safe to call from any thread; it is called only while the window waits or is about to,
// and never after close().
//
// Its protocol, on the window's thread, per frame:
//   1. frame_begins() at the start of each frame: what rang before is the frame's to show. It
//      tells whether something rang since the frame before.
//   2. fall_asleep() before a wait for input: false when something rang since frame_begins()
//      (the window then draws at once instead of waiting).
//   3. While it waits, asleep() stays true until a ring (or until the window wakes for input
//      and calls wake_up()).
// A ring that comes between 1 and 2 keeps the window from waiting; one that comes during the
// wait ends it; neither is ever lost, and other threads post nothing while the window draws.
class WindowWake final : public Wake {
public:
    explicit WindowWake(std::function<void()> post) : post_(std::move(post)) {}

    void ring() override;

    bool frame_begins() { return news_.exchange(false); }
    bool fall_asleep();
    [[nodiscard]] bool asleep() const { return asleep_.load(); }
    void wake_up() { asleep_.store(false); }

    // The window is going: later rings post nothing.
    void close();

private:
    std::function<void()> post_;
    std::atomic<bool> news_{false};    // something rang since the frame began
    std::atomic<bool> asleep_{false};  // the window waits, or is about to
    std::mutex post_mutex_;            // held while posting, and by close()
    bool closed_ = false;
};

}  // namespace tarvok::gui
