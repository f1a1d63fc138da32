#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "system/call_watch.hpp"

namespace {

using std::chrono::milliseconds;

// A run that keeps the processor busy for `time`, the way a busy machine can stretch a run
// answered from the caches.
void spin_for(milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    volatile unsigned sink = 0;
    while (std::chrono::steady_clock::now() < end) sink = sink + 1;
}

// Linux counts the sleeps a thread chose apart from the times it was made to make room for
// another, so a run that only ran long, however busy the machine, is never taken for waiting.
// That account is read around one slow run in several, the runs between judged as the last one
// read: a thread that starts sleeping after such runs is told apart within a few runs, and from
// then on each run that sleeps counts.
TEST(CallWatch, ARunThatOnlyRanLongIsNotWaiting) {
    tarvok::CallWatch watch;
    for (int i = 0; i < 5; ++i) {
        watch.start();
        spin_for(milliseconds(3));
        EXPECT_FALSE(watch.waited(1)) << i;
    }
    int runs = 0;
    bool told = false;
    while (!told && runs < 8) {
        watch.start();
        std::this_thread::sleep_for(milliseconds(3));
        told = watch.waited(1);
        ++runs;
    }
    EXPECT_TRUE(told) << "still watching, and these slept";
    EXPECT_GT(runs, 1) << "the account was read around every run";
    for (int i = 0; i < 3; ++i) {
        watch.start();
        std::this_thread::sleep_for(milliseconds(3));
        EXPECT_TRUE(watch.waited(1)) << i;
    }
}

}  // namespace
