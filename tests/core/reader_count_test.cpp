#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "walk/reader_count.hpp"

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using Run = tarvok::ReaderCount::Run;

// A run of reports, written as letters: W waited with work queued, w waited with none, q quick.
// Each is one call, taking a millisecond where it waited and nothing where it did not.
void report(tarvok::ReaderCount& count, char run) {
    const bool waited = run != 'q';
    count.report(Run::Listing, 1, waited ? milliseconds(1) : microseconds(0), run == 'W');
}

unsigned after(tarvok::ReaderCount& count, const std::string& runs) {
    for (const char run : runs) report(count, run);
    return count.allowed();
}

TEST(ReaderCount, GrowsWhileRunsWaitWithWorkAndShrinksAfterAsManyQuickRuns) {
    struct Case {
        const char* runs;
        unsigned allowed;
    };
    // From one thread, with at most four.
    const std::vector<Case> cases{
        {"", 1},
        {"qqqq", 1},    // from the caches: never more than the first
        {"W", 2},       // each run that waited with work queued allows one more
        {"WWWWWW", 4},  // up to the bound
        {"www", 1},     // waited, but nothing queued for another thread to take
        {"WW", 3},
        {"WWq", 3},          // one quick run among waiting ones changes nothing
        {"WWqqq", 2},        // as many quick runs in a row as are allowed take one back
        {"WWqqWqqq", 4},     // a run that waited starts the count again: four now
        {"WWqqWqqqq", 3},    // and four quick runs in a row one back
        {"WWWqqWqqq", 4},    // a run that waited at the bound starts the count again too
        {"WWWqqWqqqq", 3},   //
        {"WWqqqqq", 1},      // and so on, down to the first
        {"WWqqqqqqqqq", 1},  // never below
    };
    for (const Case& c : cases) {
        tarvok::ReaderCount count(1, 4);
        EXPECT_EQ(after(count, c.runs), c.allowed) << c.runs;
        EXPECT_EQ(count.grown(), c.allowed > 1) << c.runs;
    }
}

// The rule, written plainly, against the count over a long run of reports: the count leaves out
// the reports that change nothing, and leaving one out must never change what follows.
TEST(ReaderCount, FollowsThePlainRuleOverAnyRunOfReports) {
    constexpr unsigned FIRST = 2;
    constexpr unsigned MOST = 6;
    unsigned allowed = FIRST;
    unsigned quick_runs = 0;
    tarvok::ReaderCount count(FIRST, MOST);
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 16) % below;
    };
    char run = 'q';
    for (int i = 0; i < 20000; ++i) {
        // Stretches of one kind, of up to a dozen runs, as storage gives them.
        if (next(12) == 0) run = "WWwqq"[next(5)];
        if (run != 'q') {
            quick_runs = 0;
            if (run == 'W' && allowed < MOST) ++allowed;
        } else if (allowed > FIRST && ++quick_runs >= allowed) {
            --allowed;
            quick_runs = 0;
        }
        report(count, run);
        ASSERT_EQ(count.allowed(), allowed) << "report " << i;
    }
}

TEST(ReaderCount, JudgesARunByItsTimeForEachCall) {
    tarvok::ReaderCount count(1, 4);
    EXPECT_FALSE(count.report(Run::Listing, 1000, milliseconds(3), true))
        << "as long as a thousand quick calls take";
    EXPECT_FALSE(count.report(Run::Listing, 0, milliseconds(3), true)) << "no calls: no sign";
    EXPECT_EQ(count.allowed(), 1u);
    EXPECT_TRUE(count.report(Run::Listing, 1, milliseconds(3), true));
    EXPECT_EQ(count.allowed(), 2u);
}

TEST(ReaderCount, ACapKeepsItWithinTheThreadsThatExist) {
    tarvok::ReaderCount count(1, 8);
    EXPECT_EQ(after(count, "WWWWW"), 6u);
    count.cap(3);  // the system started no more than three
    EXPECT_EQ(count.allowed(), 3u);
    EXPECT_EQ(after(count, "WWW"), 3u);
    count.cap(0);  // never below the first threads
    EXPECT_EQ(count.allowed(), 1u);
}

TEST(ReaderCount, AFixedPoolNeverGrowsAndNoPoolGrowsOnTheFirstWait) {
    tarvok::ReaderCount fixed(2, 2);
    EXPECT_EQ(after(fixed, "WWW"), 2u);
    tarvok::ReaderCount none(0, 3);
    EXPECT_EQ(after(none, "qq"), 0u);
    EXPECT_EQ(after(none, "w"), 1u) << "with no pool thread nothing is ever queued";
    EXPECT_EQ(after(none, "q"), 0u);
}

// On local disks a run slow by the clock counts as waiting only if the disks read something
// since the count last looked: a thread kept from its processor reads nothing.
TEST(ReaderCount, OnLocalDisksAWaitCountsOnlyWhileTheDisksRead) {
    std::uint64_t bytes = 0;
    int asked = 0;
    tarvok::ReaderCount count(1, 3, [&]() -> std::optional<std::uint64_t> {
        ++asked;
        return bytes;
    });
    EXPECT_EQ(after(count, "WW"), 1u) << "slow, but nothing read";
    EXPECT_FALSE(count.entries_wait());
    bytes += 4096;
    EXPECT_EQ(after(count, "W"), 2u);
    EXPECT_TRUE(count.entries_wait());
    EXPECT_EQ(after(count, "W"), 2u) << "read nothing since";
    bytes += 4096;
    EXPECT_EQ(after(count, "W"), 3u);
    const int asked_at_most = asked;
    bytes += 4096;
    EXPECT_EQ(after(count, "WWW"), 3u);
    EXPECT_EQ(asked, asked_at_most) << "at the most, with listings known to wait, it never asks";
}

// Whether the entries' own calls wait decides how small a directory is split.
TEST(ReaderCount, TellsWhetherEntriesWaitByTheirLatestRunElseByTheListings) {
    tarvok::ReaderCount count(1, 4);
    EXPECT_FALSE(count.entries_wait()) << "nothing known yet";
    count.report(Run::Listing, 1, milliseconds(1), false);
    EXPECT_TRUE(count.entries_wait()) << "no entries read yet: as the listings";
    count.report(Run::Entries, 10, microseconds(5), false);
    EXPECT_FALSE(count.entries_wait());
    count.report(Run::Listing, 1, milliseconds(1), false);
    EXPECT_FALSE(count.entries_wait()) << "the entries' own runs count from now on";
    count.report(Run::Entries, 10, milliseconds(10), false);
    EXPECT_TRUE(count.entries_wait());
}

}  // namespace
