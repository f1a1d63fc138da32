#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "system/call_watch.hpp"

namespace {

using std::chrono::milliseconds;

// Stands in for a run of calls that keeps the processor busy for `time`, the way a machine
// busy with other work can stretch a run answered from the caches.
void spin_for(milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    volatile unsigned sink = 0;
    while (std::chrono::steady_clock::now() < end) sink = sink + 1;
}

// A slow run starts the watching; from then on a run that slept counts as waiting on the
// storage and one that only ran long does not.
TEST(CallWatch, TellsARunThatSleptFromOneThatOnlyRanLong) {
    tarvok::CallWatch watch;
    watch.start();
    EXPECT_FALSE(watch.waited(1)) << "quick";
    watch.start();
    std::this_thread::sleep_for(milliseconds(3));
    EXPECT_FALSE(watch.waited(1)) << "the first slow run only starts the watching";
    watch.start();
    std::this_thread::sleep_for(milliseconds(3));
    EXPECT_TRUE(watch.waited(1)) << "slept";
    watch.start();
    spin_for(milliseconds(3));
    EXPECT_FALSE(watch.waited(1)) << "ran long without sleeping";
    watch.start();
    std::this_thread::sleep_for(milliseconds(3));
    EXPECT_FALSE(watch.waited(1000)) << "as long as a thousand quick calls take";
}

// Once runs are quick again for a while the watching ends, and a slow run starts it anew.
TEST(CallWatch, StopsWatchingAfterQuickRuns) {
    tarvok::CallWatch watch;
    watch.start();
    std::this_thread::sleep_for(milliseconds(3));
    EXPECT_FALSE(watch.waited(1));
    for (int i = 0; i < 8; ++i) {
        watch.start();
        EXPECT_FALSE(watch.waited(1)) << i;
    }
    watch.start();
    std::this_thread::sleep_for(milliseconds(3));
    EXPECT_FALSE(watch.waited(1)) << "no longer watching: starts again";
    watch.start();
    std::this_thread::sleep_for(milliseconds(3));
    EXPECT_TRUE(watch.waited(1));
}

}  // namespace
