#include <gtest/gtest.h>

#include <sched.h>

#include "system/usable_processors.hpp"

namespace {

// A process confined to fewer processors than the machine has, by taskset or a container,
// counts only those: the walk starts one reader per processor it counts.
TEST(UsableProcessors, CountsOnlyTheProcessorsTheThreadMayRunOn) {
    cpu_set_t allowed;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        GTEST_SKIP() << "more processors than a fixed set holds";
    EXPECT_EQ(tarvok::usable_processors(), static_cast<unsigned>(CPU_COUNT(&allowed)));

    int first = 0;
    while (!CPU_ISSET(first, &allowed)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned confined = tarvok::usable_processors();
    ASSERT_EQ(::sched_setaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(confined, 1u);
}

}  // namespace
