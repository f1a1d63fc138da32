#include "text/char_set.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "text/fallback_fonts.hpp"

namespace {

using tarvok::gui::CharSet;

TEST(CharSet, CollectsEachCharacterOnceAndFoldsNonBmpToReplacement) {
    CharSet set;
    EXPECT_TRUE(set.add_text("ab\xD0\x96"));        // a, b, Cyrillic Zhe
    EXPECT_FALSE(set.add_text("ba"));               // nothing new
    EXPECT_TRUE(set.add_text("\xF0\x9F\x98\x80"));  // an emoji: stands as U+FFFD
    EXPECT_FALSE(set.add_text("\xEF\xBF\xBD"));     // U+FFFD is already there
    EXPECT_EQ(set.count(), 4u);
    EXPECT_TRUE(set.contains(0x416));
    EXPECT_TRUE(set.contains(CharSet::REPLACEMENT));
    EXPECT_FALSE(set.contains(0x1F600));
}

TEST(CharSet, GlyphRangesJoinRunsAndEndWithZero) {
    CharSet set;
    set.add_text("abcx\xE4\xB8\xAD");  // a-c, x, U+4E2D
    const std::vector<ImWchar> expected = {'a', 'c', 'x', 'x', 0x4E2D, 0x4E2D, 0};
    EXPECT_EQ(set.glyph_ranges(), expected);
}

TEST(CharSet, MinusKeepsWhatTheOtherLacks) {
    CharSet wanted;
    wanted.add_text("a\xE4\xB8\xAD");
    CharSet have;
    have.add_text("a");
    const CharSet missing = wanted.minus(have);
    EXPECT_EQ(missing.count(), 1u);
    EXPECT_TRUE(missing.contains(0x4E2D));
}

TEST(FallbackFonts, FindsAnInstalledFontForCjkAndNoneForUnassignedCharacters) {
    tarvok::gui::FallbackFonts fonts;
    CharSet missing;
    missing.add_text("\xE4\xB8\xAD\xEA\xB0\x80");  // U+4E2D (Han), U+AC00 (Hangul)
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
    EXPECT_FALSE(found.contains(0x0378));
}

}  // namespace
