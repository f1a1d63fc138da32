#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "walk/reader_quota.hpp"

namespace {

// A run of reports, written as letters: W waited with work queued, w waited with none, q quick.
unsigned after(tarvok::ReaderQuota& quota, const std::string& runs) {
    for (const char run : runs) quota.report(run != 'q', run == 'W');
    return quota.allowed();
}

TEST(ReaderQuota, GrowsWhileRunsWaitWithWorkAndShrinksAfterAsManyQuickRuns) {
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
        {"WWqqqqq", 1},      // and so on, down to the first
        {"WWqqqqqqqqq", 1},  // never below
    };
    for (const Case& c : cases) {
        tarvok::ReaderQuota quota(1, 4);
        EXPECT_EQ(after(quota, c.runs), c.allowed) << c.runs;
        EXPECT_EQ(quota.grown(), c.allowed > 1) << c.runs;
    }
}

TEST(ReaderQuota, ACapKeepsItWithinTheThreadsThatExist) {
    tarvok::ReaderQuota quota(1, 8);
    EXPECT_EQ(after(quota, "WWWWW"), 6u);
    quota.cap(3);  // the system started no more than three
    EXPECT_EQ(quota.allowed(), 3u);
    EXPECT_EQ(after(quota, "WWW"), 3u);
    quota.cap(0);  // never below the first threads
    EXPECT_EQ(quota.allowed(), 1u);
}

TEST(ReaderQuota, WithoutAFixedPoolTheFirstWaitStartsOne) {
    tarvok::ReaderQuota fixed(2, 2);
    EXPECT_EQ(after(fixed, "WWW"), 2u);
    tarvok::ReaderQuota none(0, 3);
    EXPECT_EQ(after(none, "qq"), 0u);
    EXPECT_EQ(after(none, "W"), 1u);
    EXPECT_EQ(after(none, "q"), 0u);
}

// The walk leaves out a report that waited whenever the quota says it would change nothing (it
// then takes no lock), so leaving one out must never change what follows.
TEST(ReaderQuota, AWaitThatChangesNothingCanBeLeftOut) {
    const std::string runs = "WWWWqWqqqqWWWWWqqWqqqqWwWWWWqqq";
    int left_out = 0;
    for (std::size_t at = 0; at <= runs.size(); ++at) {
        tarvok::ReaderQuota quota(1, 4);
        after(quota, runs.substr(0, at));
        if (!quota.waits_change_nothing()) continue;
        ++left_out;
        for (const bool queued : {true, false}) {
            tarvok::ReaderQuota reported = quota;
            reported.report(true, queued);
            tarvok::ReaderQuota skipped = quota;
            for (std::size_t next = at; next < runs.size(); ++next) {
                const std::string run = runs.substr(next, 1);
                EXPECT_EQ(after(reported, run), after(skipped, run)) << runs.substr(0, next + 1);
            }
        }
    }
    EXPECT_GT(left_out, 3) << "at the bound, waiting runs take no lock";
}

}  // namespace
