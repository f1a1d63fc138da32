// The system's ordering of text by direction, on each system against one table.
#include <gtest/gtest.h>

#include "direction_cases.hpp"
#include "platform/text_direction.hpp"
#include "shaping/code_points.hpp"

namespace {

using tarvok::gui::decode_utf8;
using tarvok::gui::order_paragraph;

TEST(TextDirection, EachParagraphIsOrderedAsTheReferenceOrdersIt) {
    for (const DirectionCase& c : DIRECTION_CASES) {
        const auto text = decode_utf8(c.text).text;
        const auto order = order_paragraph(text);
        EXPECT_EQ(order.right_to_left, c.right_to_left) << c.what;
        EXPECT_EQ(order.visual, c.visual) << c.what;
        ASSERT_EQ(order.levels.size(), text.size()) << c.what;
    }
}

TEST(TextDirection, LevelsAreOddExactlyWhereTextRunsRightToLeft) {
    // Hebrew letters at 1, the digits after them at 2, the Latin before them at 0.
    const auto order = order_paragraph(decode_utf8("ab אב 12").text);
    const std::vector<std::uint8_t> levels = {0, 0, 0, 1, 1, 1, 2, 2};
    EXPECT_EQ(order.levels, levels);
}

TEST(TextDirection, AnEmptyParagraphHasNothingToOrder) {
    const auto order = order_paragraph({});
    EXPECT_FALSE(order.right_to_left);
    EXPECT_TRUE(order.visual.empty());
    EXPECT_TRUE(order.levels.empty());
}

TEST(TextDirection, ACharacterBeyondTheBasicPlaneIsOneCodePoint) {
    // A Hebrew word, then an emoji (a surrogate pair in UTF-16): the paragraph is right to left
    // and the emoji, a neutral at its end, stands leftmost.
    const auto order = order_paragraph(decode_utf8("אב \U0001F600").text);
    EXPECT_TRUE(order.right_to_left);
    const std::vector<std::uint32_t> visual = {3, 2, 1, 0};
    EXPECT_EQ(order.visual, visual);
}

}  // namespace
