#include <gtest/gtest.h>

#include "one_processor_linux.hpp"
#include "system/usable_processors.hpp"

namespace {

// A process confined to fewer processors than the machine has, by taskset or a container,
// counts only those: the walk starts one reader per processor it counts.
TEST(UsableProcessors, CountsOnlyTheProcessorsTheThreadMayRunOn) {
    tarvok::testing::OneProcessor processors;
    if (!processors.read()) GTEST_SKIP() << "more processors than a fixed set holds";
    EXPECT_EQ(tarvok::usable_processors(), static_cast<unsigned>(processors.allowed()));

    ASSERT_TRUE(processors.confine());
    EXPECT_EQ(tarvok::usable_processors(), 1u);
}

}  // namespace
