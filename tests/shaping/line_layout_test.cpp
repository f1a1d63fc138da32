// Text laid out for drawing: what the window relies on whatever the fonts shape it to.
#include <gtest/gtest.h>

#include <algorithm>

#include "shaping/code_points.hpp"
#include "shaping/line_layout.hpp"
#include "shaping_fonts.hpp"

namespace {

using tarvok::gui::decode_utf8;
using tarvok::gui::LineLayout;
using tarvok::gui::LineShaper;

constexpr std::int32_t SCALE = 13 * 64;

struct Fixture : ::testing::Test {
    std::unique_ptr<tarvok::gui::FontChain> chain =
        shaping_fonts::chain_of({shaping_fonts::embedded_sans(SCALE)});
    LineShaper shaper;

    LineLayout lay_out(const std::string& utf8) {
        return shaper.lay_out(decode_utf8(utf8).text, *chain);
    }
};

using LineLayoutTest = Fixture;

TEST_F(LineLayoutTest, TextThatShapesGlyphByGlyphIsPlain) {
    // A character no face draws is shown as the replacement character, glyph by glyph too.
    for (const char* text :
         {"report.txt", "Привет мир", "Ελληνικά", "café", "a  b", "x\U0010FFFD"}) {
        const LineLayout line = lay_out(text);
        EXPECT_TRUE(line.plain) << text;
        EXPECT_EQ(line.glyphs.size(), decode_utf8(text).text.size()) << text;
    }
}

TEST_F(LineLayoutTest, TextThatIsShapedOrReorderedIsNotPlain) {
    for (const char* text : {"שלום", "مرحبا", "e\u0301te\u0301", "a\u200Db", "\u263A\U0001F3FD"}) {
        EXPECT_FALSE(lay_out(text).plain) << text;
    }
}

TEST_F(LineLayoutTest, ArabicLettersJoinIntoOtherGlyphsThanTheirOwn) {
    const auto text = decode_utf8("بيت").text;
    const LineLayout line = shaper.lay_out(text, *chain);
    ASSERT_EQ(line.glyphs.size(), 3u);
    // Right to left: the first letter is drawn last, in its initial form, not its own glyph.
    EXPECT_EQ(line.glyphs.back().cluster, 0u);
    EXPECT_NE(line.glyphs.back().glyph, chain->glyph_of(0, text[0]));
    EXPECT_GT(line.advance, 0);
}

TEST_F(LineLayoutTest, ClustersStartAtZeroAndCutNeitherAMarkFromItsBaseNorASequence) {
    // e + combining acute, and a skin tone after a face: each one cluster.
    const LineLayout line = lay_out("ae\u0301b\u263A\U0001F3FD");
    const std::vector<std::uint32_t> clusters = {0, 1, 3, 4};
    EXPECT_EQ(line.clusters, clusters);
}

TEST_F(LineLayoutTest, AModifierNoFaceDrawsLeavesNoBox) {
    const LineLayout with = lay_out("\u263A\U0001F3FD");
    const LineLayout without = lay_out("\u263A");
    ASSERT_EQ(with.glyphs.size(), 1u);
    EXPECT_EQ(with.glyphs[0].glyph, without.glyphs[0].glyph);
    EXPECT_EQ(with.advance, without.advance);
}

TEST_F(LineLayoutTest, ACharacterNoFaceDrawsShowsTheReplacementCharacter) {
    const LineLayout line = lay_out("\U0010FFFD");  // private use, in no font
    ASSERT_EQ(line.glyphs.size(), 1u);
    EXPECT_EQ(line.glyphs[0].glyph, chain->glyph_of(0, 0xFFFD));
}

TEST_F(LineLayoutTest, APathKeepsItsComponentsInPathOrderEachInItsOwnDirection) {
    // "/home/מסמכים/תמונות": code points 0..4 "/home", 5 "/", 6..11 Hebrew, 12 "/", 13..18.
    const auto text = decode_utf8("/home/מסמכים/תמונות").text;
    const LineLayout path = shaper.lay_out_path(text, *chain, U"/");
    ASSERT_EQ(path.glyphs.size(), text.size());
    std::vector<std::uint32_t> order;
    for (const auto& glyph : path.glyphs) order.push_back(glyph.cluster);
    const std::vector<std::uint32_t> expected = {0, 1, 2,  3,  4,  5,  11, 10, 9, 8,
                                                 7, 6, 12, 18, 17, 16, 15, 14, 13};
    EXPECT_EQ(order, expected);
    // The whole text as one paragraph would put the second Hebrew component first.
    const LineLayout paragraph = shaper.lay_out(text, *chain);
    EXPECT_NE(paragraph.glyphs[6].cluster, 11u);
    // Glyphs stand left to right without overlapping runs.
    for (std::size_t g = 1; g < path.glyphs.size(); ++g) {
        EXPECT_LE(path.glyphs[g - 1].x, path.glyphs[g].x) << g;
    }
}

TEST_F(LineLayoutTest, SpacesAroundAPathSeparatorStayBesideIt) {
    // "ab / אב": the Hebrew component does not take the space before it to its far end.
    const auto text = decode_utf8("ab / אב").text;
    const LineLayout path = shaper.lay_out_path(text, *chain, U"/");
    std::vector<std::uint32_t> order;
    for (const auto& glyph : path.glyphs) order.push_back(glyph.cluster);
    const std::vector<std::uint32_t> expected = {0, 1, 2, 3, 4, 6, 5};
    EXPECT_EQ(order, expected);
}

TEST_F(LineLayoutTest, NothingLaysOutAsNothing) {
    const LineLayout line = lay_out("");
    EXPECT_TRUE(line.glyphs.empty());
    EXPECT_TRUE(line.clusters.empty());
    EXPECT_EQ(line.advance, 0);
}

}  // namespace
