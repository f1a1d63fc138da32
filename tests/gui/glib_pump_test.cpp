#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "access/glib_pump_linux.hpp"

namespace {

using namespace tarvok::gui;

// What the watcher's wake calls tell, as the window's wait would see them.
struct Wakes {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;

    void wake() {
        std::lock_guard lock(mutex);
        ++count;
        changed.notify_all();
    }
    // Whether a wake beyond `seen` comes; bounded, so that a fault fails rather than hangs.
    bool beyond(int seen) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return count > seen; });
    }
    int now() {
        std::lock_guard lock(mutex);
        return count;
    }
};

// A pipe whose readable end is a source of the context: each byte read is one dispatch.
struct PipeSource {
    int fds[2] = {-1, -1};
    int dispatched = 0;
    GSource* source = nullptr;

    explicit PipeSource(GMainContext* context) {
        EXPECT_EQ(pipe(fds), 0);
        GIOChannel* channel = g_io_channel_unix_new(fds[0]);
        source = g_io_create_watch(channel, G_IO_IN);
        g_io_channel_unref(channel);
        // A watch's callback takes the channel and condition: cast as GLib's own macro does.
        const auto on_byte = +[](GIOChannel*, GIOCondition, gpointer self) -> gboolean {
            auto* p = static_cast<PipeSource*>(self);
            char byte = 0;
            if (read(p->fds[0], &byte, 1) == 1) ++p->dispatched;
            return TRUE;
        };
        g_source_set_callback(source,
                              reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(on_byte)),
                              this, nullptr);
        g_source_attach(source, context);
    }
    ~PipeSource() {
        g_source_destroy(source);
        g_source_unref(source);
        close(fds[0]);
        close(fds[1]);
    }
    void send() { ASSERT_EQ(write(fds[1], "x", 1), 1); }
};

TEST(GlibPump, WakesTheWaitWhenASourceIsReadyAndServesItOnTheCallersThread) {
    GMainContext* context = g_main_context_new();
    Wakes wakes;
    {
        PipeSource pipe_source(context);
        auto pump = GlibPump::start(context, [&] { wakes.wake(); });
        ASSERT_NE(pump, nullptr);
        // Nothing ready: the watcher sleeps, and a serve dispatches nothing.
        pump->serve();
        EXPECT_FALSE(pump->due());
        EXPECT_EQ(pipe_source.dispatched, 0);
        for (int round = 1; round <= 3; ++round) {
            const int seen = wakes.now();
            pipe_source.send();
            ASSERT_TRUE(wakes.beyond(seen)) << round;
            EXPECT_TRUE(pump->due());
            EXPECT_EQ(pipe_source.dispatched, round - 1);  // not on the watcher's thread
            pump->serve();
            EXPECT_EQ(pipe_source.dispatched, round);
            EXPECT_FALSE(pump->due());
        }
    }
    g_main_context_unref(context);
}

TEST(GlibPump, WakesForATimerDueAndServesWorkQueuedOnItsThread) {
    GMainContext* context = g_main_context_new();
    Wakes wakes;
    int ran = 0;
    {
        auto pump = GlibPump::start(context, [&] { wakes.wake(); });
        ASSERT_NE(pump, nullptr);
        const auto count = +[](gpointer n) -> gboolean {
            ++*static_cast<int*>(n);
            return FALSE;
        };
        GSource* timer = g_timeout_source_new(100);
        g_source_set_callback(timer, count, &ran, nullptr);
        g_source_attach(timer, context);
        g_source_unref(timer);
        // Added from the window's own thread, as a signal's handler adds work: serve() again.
        // A serve that comes only once the timer is due (a machine busy for its 100 ms) runs it
        // itself, with no wake to wait for.
        pump->serve();
        if (ran == 0) {
            ASSERT_TRUE(wakes.beyond(0));
            pump->serve();
        }
        EXPECT_EQ(ran, 1);
        // Work queued on the window's own thread is done by the serve that follows it.
        GSource* idle = g_idle_source_new();
        g_source_set_callback(idle, count, &ran, nullptr);
        g_source_attach(idle, context);
        g_source_unref(idle);
        pump->serve();
        EXPECT_EQ(ran, 2);
    }
    g_main_context_unref(context);
}

}  // namespace
