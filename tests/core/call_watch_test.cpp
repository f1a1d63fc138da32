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

// A new watch watches closely: a run that slept counts as waiting on the storage, unless it
// took no longer than its calls may.
TEST(CallWatch, CountsASlowRunThatSleptAsWaiting) {
    tarvok::CallWatch watch;
    watch.start();
    EXPECT_FALSE(watch.waited(1)) << "quick";
    watch.start();
    sleep_a_while();
    EXPECT_TRUE(watch.waited(1)) << "slept";
    watch.start();
    sleep_a_while();
    EXPECT_FALSE(watch.waited(1000)) << "as long as a thousand quick calls take";
}

// After enough quick runs in a row it stops watching closely; a slow run then only starts the
// watching again, and the next one that sleeps counts.
TEST(CallWatch, StopsWatchingAfterQuickRunsAndStartsAgainOnASlowOne) {
    tarvok::CallWatch watch;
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
