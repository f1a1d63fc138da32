#pragma once

#include <glib.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvok::gui {

// Serves a GLib main context on the window's thread, between frames, without the window ever
// waiting in GLib: a watcher thread polls what the context waits on (the accessibility bus's
// socket, a timer) while the window waits for its own events, and calls `wake` (which ends that
// wait) once something is ready. The window's thread then calls serve(), which dispatches what
// is ready and hands the watcher what to watch next.
//
// The context is touched on the window's thread only; the watcher polls copies of its file
// descriptors and calls nothing of GLib. After the window's thread changed what the context
// waits on by other means (a message sent, an idle source added by a signal it emitted), it
// calls serve() again, so that the watcher watches the new set.
class GlibPump {
public:
    // Null when no watcher thread can be started.
    static std::unique_ptr<GlibPump> start(GMainContext* context, std::function<void()> wake);
    ~GlibPump();
    GlibPump(const GlibPump&) = delete;
    GlibPump& operator=(const GlibPump&) = delete;

    // The watcher saw something ready since the last serve().
    [[nodiscard]] bool due() const { return due_.load(std::memory_order_acquire); }
    void serve();

private:
    GlibPump(GMainContext* context, std::function<void()> wake, int interrupt);
    void watch();
    // Stops the watcher's poll and waits until it has left it.
    void stop_watching();
    void dispatch_ready();
    void arm();

    GMainContext* context_;
    std::function<void()> wake_;
    int interrupt_;  // an eventfd that ends the watcher's poll
    std::atomic<bool> due_{false};

    std::mutex mutex_;  // guards what follows
    std::condition_variable changed_;
    std::vector<GPollFD> fds_;  // what the watcher polls, with the interrupt last
    int timeout_ms_ = -1;
    bool armed_ = false;     // the watcher has fds_ to poll, or is polling them
    bool stopping_ = false;  // the watcher is to end

    std::thread watcher_;
};

}  // namespace tarvok::gui
