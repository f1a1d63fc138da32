#include "text/char_set.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "text/fallback_fonts.hpp"

namespace {

using tarvok::gui::CharSet;

TEST(CharSet, CollectsEachCharacterOnceInEveryPlane) {
    CharSet set;
    EXPECT_TRUE(set.add_text("ab\xD0\x96"));        // a, b, Cyrillic Zhe
    EXPECT_FALSE(set.add_text("ba"));               // nothing new
    EXPECT_TRUE(set.add_text("\xF0\x9F\x98\x80"));  // U+1F600, an emoji
    EXPECT_FALSE(set.add(0x1F600));
    EXPECT_TRUE(set.add_text("\xF4\x8F\xBF\xBF"));  // U+10FFFF, the last code point
    EXPECT_TRUE(set.add_text("\xFF"));              // an invalid byte decodes as U+FFFD
    EXPECT_FALSE(set.add(0x110000));                // beyond Unicode: U+FFFD too
    EXPECT_EQ(set.count(), 6u);
    for (const char32_t c : {U'a', U'b', U'\u0416', U'\U0001F600', U'\U0010FFFF', U'\uFFFD'}) {
        EXPECT_TRUE(set.contains(c)) << std::hex << static_cast<unsigned>(c);
    }
    for (const char32_t c :
         {U'c', U'\U0001F601', U'\U0001F500', U'\U0010FFFE', char32_t{0x110000}}) {
        EXPECT_FALSE(set.contains(c)) << std::hex << static_cast<unsigned>(c);
    }
}

TEST(CharSet, GlyphRangesJoinRunsAcrossPagesInOrderAndEndWithZero) {
    CharSet set;
    // Added out of order; U+00FF and U+0100, U+1F5FF and U+1F600 lie on either side of a page.
    for (const char32_t c :
         {U'\U0001F600', U'\u4E2D', U'\u00FF', U'x', U'\U0001F5FF', U'c', U'\u0100', U'a', U'b'}) {
        set.add(c);
    }
    const std::vector<ImWchar> expected = {'a',    'c',    'x',     'x',     0xFF, 0x100,
                                           0x4E2D, 0x4E2D, 0x1F5FF, 0x1F600, 0};
    EXPECT_EQ(set.glyph_ranges(), expected);
    EXPECT_EQ(CharSet().glyph_ranges(), std::vector<ImWchar>{0});
}

TEST(CharSet, MinusKeepsWhatTheOtherLacks) {
    CharSet wanted;
    wanted.add_text(
        "ab\xE4\xB8\xAD\xF0\x9F\x98\x80\xF0\x9F\x98\x81");  // a b U+4E2D U+1F600 U+1F601
    CharSet have;
    have.add_text("a\xF0\x9F\x98\x81\xD0\x96");  // a U+1F601, and U+0416 that wanted lacks
    const CharSet missing = wanted.minus(have);
    std::vector<char32_t> left;
    missing.for_each([&](char32_t c) { left.push_back(c); });
    EXPECT_EQ(left, (std::vector<char32_t>{'b', 0x4E2D, 0x1F600}));
    EXPECT_EQ(missing.count(), 3u);
    EXPECT_EQ(wanted.minus(wanted).count(), 0u);
}

TEST(FallbackFonts, FindsAnInstalledFontForCjkAndEmojiAndNoneForUnassignedCharacters) {
    tarvok::gui::FallbackFonts fonts;
    CharSet missing;
    missing.add_text("\xE4\xB8\xAD\xEA\xB0\x80");  // U+4E2D (Han), U+AC00 (Hangul)
    missing.add(0x1F600);                          // an emoji, beyond the BMP
    missing.add(0x0378);                           // unassigned in Greek
    const auto faces = fonts.resolve(missing);
    ASSERT_FALSE(faces.empty());
    CharSet found;
    for (const auto& face : faces) {
        ASSERT_NE(face.data, nullptr);
        const CharSet covered = tarvok::gui::font_coverage(face.data->data(), face.data->size());
        face.chars.for_each([&](char32_t c) {
            EXPECT_TRUE(covered.contains(c)) << std::hex << static_cast<unsigned>(c);
            found.add(c);
        });
    }
    EXPECT_TRUE(found.contains(0x4E2D));
    EXPECT_TRUE(found.contains(0xAC00));
    EXPECT_TRUE(found.contains(0x1F600));
    EXPECT_FALSE(found.contains(0x0378));
}

TEST(DrawnGlyphByGlyph, LatinGreekAndCyrillicLettersAloneAreNeverShaped) {
    using tarvok::gui::drawn_glyph_by_glyph;
    for (const char* text :
         {"", "report.txt", "été résumé", "Ærøskøbing ŁÓDŹ", "Ελληνικά", "Привет"}) {
        EXPECT_TRUE(drawn_glyph_by_glyph(text)) << text;
    }
    // A combining mark, a script that joins or runs right to left, a control character shown as
    // its picture, an invalid byte: all left to shaping, which knows what to make of them.
    for (const char* text : {"e\xCC\x81", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "\xD9\x85\xD8\xB1",
                             "\xE0\xA4\x95", "tab\there", "bad \xFF byte", "\xE6\xBC\xA2"}) {
        EXPECT_FALSE(drawn_glyph_by_glyph(text)) << text;
    }
}

}  // namespace
