// The window's side of its wake: a ring posts only to a window that waits, at most once per
// wait, and none is lost between a frame and the wait after it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "shell/wake.hpp"

namespace {

using tarvok::gui::WindowWake;

TEST(WindowWake, PostsOnlyToAWindowThatWaitsAndOncePerWait) {
    int posts = 0;
    WindowWake wake([&] { ++posts; });
    // Rings while the window draws post nothing; they keep it from waiting after the frame, and
    // the next frame counts them as news.
    EXPECT_FALSE(wake.frame_begins());
    wake.ring();
    wake.ring();
    EXPECT_EQ(posts, 0);
    EXPECT_FALSE(wake.fall_asleep());
    EXPECT_TRUE(wake.frame_begins());
    EXPECT_FALSE(wake.frame_begins());
    // Asleep, the first ring ends the wait; more post nothing.
    EXPECT_TRUE(wake.fall_asleep());
    EXPECT_TRUE(wake.asleep());
    wake.ring();
    EXPECT_FALSE(wake.asleep());
    wake.ring();
    EXPECT_EQ(posts, 1);
    wake.wake_up();
    EXPECT_TRUE(wake.frame_begins());
    // Woken by input instead, the window hears of a later ring in its next frame.
    EXPECT_TRUE(wake.fall_asleep());
    wake.wake_up();
    wake.ring();
    EXPECT_EQ(posts, 1);
    EXPECT_TRUE(wake.frame_begins());
    // Once the window is gone, nothing is posted.
    EXPECT_TRUE(wake.fall_asleep());
    wake.close();
    wake.ring();
    EXPECT_EQ(posts, 1);
}

// A window that draws what a worker counts and waits once it has drawn the latest count, with
// a worker that rings after every single count. Every count must be drawn (a lost ring would
// leave the window waiting for good: here for a minute, then the test fails), and posts come
// no more often than the window is about to wait (a ring that meets it about to find the news
// posts too: that wait then ends at once and draws nothing).
TEST(WindowWake, NoRingIsLostAndNoneIsPostedPerCount) {
    std::mutex mutex;
    std::condition_variable posted;
    int pending = 0;  // posted and not yet taken by a wait, as the window system queues them
    int posts = 0;
    WindowWake wake([&] {
        {
            std::lock_guard lock(mutex);
            ++pending;
            ++posts;
        }
        posted.notify_one();
    });
    constexpr int COUNTS = 20000;
    std::atomic<int> count{0};
    std::jthread worker([&] {
        for (int i = 1; i <= COUNTS; ++i) {
            count.store(i);
            wake.ring();
        }
    });
    int shown = 0;
    int about_to_wait = 0;
    while (shown < COUNTS) {
        wake.frame_begins();
        const int now = count.load();
        if (now != shown) {
            shown = now;  // it moved: the window draws on
            continue;
        }
        ++about_to_wait;
        if (!wake.fall_asleep()) continue;
        while (wake.asleep()) {
            std::unique_lock lock(mutex);
            ASSERT_TRUE(posted.wait_for(lock, std::chrono::minutes(1), [&] { return pending > 0; }))
                << "the window never heard of count " << count.load() << " (showing " << shown
                << ")";
            pending = 0;
        }
        wake.wake_up();
    }
    std::lock_guard lock(mutex);
    EXPECT_LE(posts, about_to_wait);
}

}  // namespace
