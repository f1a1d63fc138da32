#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "system/call_watch.hpp"

namespace {

using std::chrono::milliseconds;

// Stands in for a run of calls that waits on the storage.
void sleep_a_while() {
    std::this_thread::sleep_for(milliseconds(3));
}

// A slow run starts the watching; from then on a run that slept counts as waiting on the
// storage, unless it took no longer than its calls may.
TEST(CallWatch, CountsASlowRunThatSleptOnceWatching) {
    tarvok::CallWatch watch;
    watch.start();
    EXPECT_FALSE(watch.waited(1)) << "quick";
    watch.start();
    sleep_a_while();
    EXPECT_FALSE(watch.waited(1)) << "the first slow run only starts the watching";
    watch.start();
    sleep_a_while();
    EXPECT_TRUE(watch.waited(1)) << "slept";
    watch.start();
    sleep_a_while();
    EXPECT_FALSE(watch.waited(1000)) << "as long as a thousand quick calls take";
}

// Once runs are quick again for a while the watching ends, and a slow run starts it anew.
TEST(CallWatch, StopsWatchingAfterQuickRuns) {
    tarvok::CallWatch watch;
    watch.start();
    sleep_a_while();
    EXPECT_FALSE(watch.waited(1));
    for (int i = 0; i < 8; ++i) {
        watch.start();
        EXPECT_FALSE(watch.waited(1)) << i;
    }
    watch.start();
    sleep_a_while();
    EXPECT_FALSE(watch.waited(1)) << "no longer watching: starts again";
    watch.start();
    sleep_a_while();
    EXPECT_TRUE(watch.waited(1));
}

}  // namespace
