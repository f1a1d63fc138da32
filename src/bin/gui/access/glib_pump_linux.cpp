/*
 * Splits waiting from dispatching: the watcher thread sleeps in poll on copied descriptors while
 * the window's thread runs GLib. serve() ends the poll, dispatches and arms the watcher again; the
 * watcher polls once, sets due_, calls wake_ and waits to be armed anew. armed_, guarded by
 * mutex_, passes the turn between the two, and an eventfd gets the watcher out of a poll early.
 */
#include "access/glib_pump_linux.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "system/executor.hpp"

namespace tarvok::gui {
namespace {

// Enough to empty a bus's queue in one serve(); a source that is ready every time (a busy
// idle handler) must not keep the window from its frames.
constexpr int MOST_DISPATCHES = 64;

// The eventfd is non-blocking: one read takes the count and resets it, the next fails and ends the
// loop.
void drain(int fd) {
    std::uint64_t count = 0;
    while (read(fd, &count, sizeof count) > 0) {
    }
}

}  // namespace

std::unique_ptr<GlibPump> GlibPump::start(GMainContext* context, std::function<void()> wake) {
    const int interrupt = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (interrupt < 0) return nullptr;
    std::unique_ptr<GlibPump> pump(new GlibPump(context, std::move(wake), interrupt));
    auto watcher = start_joinable([p = pump.get()] { p->watch(); });
    if (!watcher) return nullptr;
    pump->watcher_ = std::move(*watcher);
    pump->serve();
    return pump;
}

GlibPump::GlibPump(GMainContext* context, std::function<void()> wake, int interrupt)
    : context_(g_main_context_ref(context)), wake_(std::move(wake)), interrupt_(interrupt) {}

GlibPump::~GlibPump() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // The watcher may be in poll or waiting on changed_, so both are stirred. The join comes
    // before the close because the poll uses that descriptor.
    const std::uint64_t one = 1;
    (void)!write(interrupt_, &one, sizeof one);
    changed_.notify_all();
    if (watcher_.joinable()) watcher_.join();
    close(interrupt_);
    g_main_context_unref(context_);
}

void GlibPump::watch() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return armed_ || stopping_; });
        if (stopping_) return;
        std::vector<GPollFD> fds = fds_;
        const int timeout = timeout_ms_;
        lock.unlock();
        std::vector<pollfd> polled(fds.size());
        for (std::size_t i = 0; i < fds.size(); ++i) {
            polled[i] = {fds[i].fd, static_cast<short>(fds[i].events), 0};
        }
        const int ready = poll(polled.data(), polled.size(), timeout);
        const bool interrupted = polled.back().revents != 0;
        lock.lock();
        armed_ = false;
        changed_.notify_all();
        // Ready, timed out, or failed (then the context is served at once, and tells).
        if (interrupted && ready == 1) continue;
        due_.store(true, std::memory_order_release);
        // Unlocked, so that a serve() on the window's thread need not wait for wake_ to return.
        lock.unlock();
        wake_();
        lock.lock();
    }
}

void GlibPump::stop_watching() {
    std::unique_lock lock(mutex_);
    if (!armed_) return;
    const std::uint64_t one = 1;
    (void)!write(interrupt_, &one, sizeof one);
    changed_.wait(lock, [&] { return !armed_; });
    // A count left in the eventfd would end the next poll at once.
    drain(interrupt_);
}

void GlibPump::dispatch_ready() {
    for (int i = 0; i < MOST_DISPATCHES && g_main_context_iteration(context_, FALSE); ++i) {
    }
}

// What the context waits on now, for the watcher.
void GlibPump::arm() {
    gint priority = 0;
    const bool ready = g_main_context_prepare(context_, &priority) != FALSE;
    std::vector<GPollFD> fds(8);
    gint timeout = -1;
    for (;;) {
        // Returns how many slots are needed: for 11 descriptors and 8 slots, the vector grows to
        // 11 and the query is repeated.
        const gint n = g_main_context_query(context_, priority, &timeout, fds.data(),
                                            static_cast<gint>(fds.size()));
        if (static_cast<std::size_t>(n) <= fds.size()) {
            fds.resize(static_cast<std::size_t>(n));
            break;
        }
        fds.resize(static_cast<std::size_t>(n));
    }
    fds.push_back({interrupt_, G_IO_IN, 0});
    std::lock_guard lock(mutex_);
    fds_ = std::move(fds);
    // Sources still ready after the last dispatch give 0, so the watcher wakes the window again at
    // once.
    timeout_ms_ = ready ? 0 : timeout;
    armed_ = true;
    changed_.notify_all();
}

void GlibPump::serve() {
    stop_watching();
    due_.store(false, std::memory_order_release);
    if (!g_main_context_acquire(context_)) return;  // another thread runs it: nothing of ours
    dispatch_ready();
    arm();
    g_main_context_release(context_);
}

}  // namespace tarvok::gui
