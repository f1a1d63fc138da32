// The table of paragraphs the ordering is tested against is FriBidi's own tool's answer.
#include <gtest/gtest.h>

#include <sstream>

#include "direction_cases.hpp"
#include "tools.hpp"

namespace {

TEST(DirectionCases, AreWhatTheFriBidiToolGives) {
    if (!tools::installed("fribidi")) GTEST_SKIP() << "no fribidi tool (libfribidi-bin)";
    tarvok::testing::TempDir dir;
    for (std::size_t i = 0; i < DIRECTION_CASES.size(); ++i) {
        const DirectionCase& c = DIRECTION_CASES[i];
        const std::string file = tools::write_text(dir, std::to_string(i), c.text);
        std::istringstream answer(
            tools::output_of("fribidi --nopad --novisual --basedir --vtol " + file));
        // The direction line has to be taken first: reading a number from its words would fail the
        // stream and leave `visual` empty.
        std::string line;
        std::getline(answer, line);
        EXPECT_EQ(line, c.right_to_left ? "Base direction: R" : "Base direction: L") << c.what;
        std::vector<std::uint32_t> visual;
        // With --vtol the numbers give, for each place from the left, the index of the character
        // shown there, so 1 0 means two characters swapped. Reading stops at the end or at
        // anything not a number.
        for (std::uint32_t index = 0; answer >> index;) visual.push_back(index);
        EXPECT_EQ(visual, c.visual) << c.what;
    }
}

}  // namespace
