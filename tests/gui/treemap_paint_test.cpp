#include <gtest/gtest.h>

#include <string>

#include "base/utf8.hpp"
#include "headless.hpp"
#include "promised.hpp"
#include "text/fonts.hpp"
#include "treemap/treemap_paint.hpp"

namespace {

using namespace tarvok;
using namespace tarvok::gui;

unsigned channel(ImU32 color, int shift) {
    return (color >> shift) & 0xFF;
}

// Each channel of `got` is `fraction` of the same channel of `base`, to the nearest step.
void expect_scaled(ImU32 got, ImU32 base, double fraction) {
    for (const int shift : {IM_COL32_R_SHIFT, IM_COL32_G_SHIFT, IM_COL32_B_SHIFT}) {
        // The tolerance of one step allows for rounding a scaled channel to a whole number.
        EXPECT_NEAR(channel(got, shift), channel(base, shift) * fraction, 1.0) << shift;
    }
    // Alpha is not scaled with the colour: a dimmed tile stays fully opaque.
    EXPECT_EQ(channel(got, IM_COL32_A_SHIFT), 255u);
}

TEST(TileColor, PaletteByKindAndIndexBrightenedByShare) {
    for (const bool is_dir : {false, true}) {
        const auto& palette = is_dir ? promised::DIRECTORY_TILES : promised::FILE_TILES;
        for (std::uint64_t index = 0; index < 12; ++index) {
            // An index past the palette's end starts again at its first colour.
            const ImU32 base = palette[index % palette.size()];
            SCOPED_TRACE(::testing::Message() << (is_dir ? "directory " : "file ") << index);
            // Full colour from a share of one half, 85 % for a share of nothing, in between
            // rising with the share.
            EXPECT_EQ(tile_fill_color(is_dir, index, 0.5), base);
            EXPECT_EQ(tile_fill_color(is_dir, index, 0.9), base);
            expect_scaled(tile_fill_color(is_dir, index, 0.0), base, promised::TILE_DIMMEST);
            // A share of 0.25 lies halfway between 0 and 0.5, so the expected factor is the mean
            // of the dimmest one and 1.
            expect_scaled(tile_fill_color(is_dir, index, 0.25), base,
                          (promised::TILE_DIMMEST + 1.0) / 2.0);
        }
    }
}

TEST(TileRect, InsetAndMinimumThickness) {
    TreemapTile tile;
    tile.x = 10;
    tile.y = 20;
    tile.width = 41.5f;
    tile.height = 0.2f;
    // The origin is added and each side moves in by half a point: x runs from 100 + 10 + 0.5 to
    // 100 + 51.5 - 0.5. In y the inset end would be 219.7, above the start at 220.5, so it is
    // raised to the start.
    const ImRect r = tile_rect(ImVec2(100, 200), tile);
    EXPECT_FLOAT_EQ(r.Min.x, 110.5f);
    EXPECT_FLOAT_EQ(r.Min.y, 220.5f);
    EXPECT_FLOAT_EQ(r.Max.x, 151.0f);
    EXPECT_FLOAT_EQ(r.Max.y, 220.5f);  // thinner than a point: drawn one point thick
}

TEST(TileLabel, OnlyOnTilesWiderThanFortyAndHigherThanFourteen) {
    // Both limits are exclusive, and each failing case below sits exactly on one of them.
    EXPECT_TRUE(has_label_room(ImRect(0, 0, 41, 15)));
    EXPECT_FALSE(has_label_room(ImRect(0, 0, 40, 15)));
    EXPECT_FALSE(has_label_room(ImRect(0, 0, 41, 14)));
}

// Every code point is 10 points wide, the ellipsis 5.
float fixed_width(std::string_view s) {
    float w = 0;
    for (std::size_t i = 0; i < s.size();) {
        if (s.substr(i).starts_with("\xE2\x80\xA6")) {
            w += 5;
            i += 3;
            continue;
        }
        w += 10;
        // Moves i past the whole code point; the loop has no other step for ordinary text.
        tarvok::next_code_point(s, i);
    }
    return w;
}

TEST(TileLabel, FitsWholeCodePointsWithAnEllipsis) {
    struct Case {
        std::string name;
        float available;
        std::string label;
    } cases[] = {
        {"abcd", 40, "abcd"},               // exact fit: whole, no ellipsis
        {"abcde", 40, "abc\xE2\x80\xA6"},   // 3 letters + ellipsis = 35
        {"abcde", 45, "abcd\xE2\x80\xA6"},  // exactly 45
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 25, "\xC3\xA9\xC3\xA9\xE2\x80\xA6"},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 19, "\xE6\x97\xA5\xE2\x80\xA6"},
        {"abc", 6, "\xE2\x80\xA6"},  // only the ellipsis fits
        {"abc", 4, ""},              // not even that
        {"", 100, ""},
        {"abc", 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fit_label(c.name, c.available, fixed_width), c.label)
            << c.name << " in " << c.available;
    }
}

TEST(TileLabel, MeasuresFewCandidates) {
    int calls = 0;
    const auto counting = [&](std::string_view s) {
        ++calls;
        return fixed_width(s);
    };
    const std::string name(1000, 'x');
    // Fifty letters and the ellipsis take 50 * 10 + 5 = 505, an exact fit.
    EXPECT_EQ(fit_label(name, 505, counting), std::string(50, 'x') + "\xE2\x80\xA6");
    EXPECT_LE(calls, 2 + 11);  // whole name, ellipsis, one per halving
}

TEST(TileLabel, RealFontCutsAtACodePointBoundary) {
    HeadlessUi ui;
    ImFont* small = font(FontRole::Small);
    const auto measure = [&](std::string_view s) {
        // The end pointer is passed because a string_view need not end in a null byte.
        return small->CalcTextSizeA(small->FontSize, FLT_MAX, 0, s.data(), s.data() + s.size()).x;
    };
    const std::string name = "\xC3\xA9t\xC3\xA9 \xCE\xB1\xCE\xB2\xCE\xB3 r\xC3\xA9sum\xC3\xA9.txt";
    const float whole = measure(name);
    EXPECT_EQ(fit_label(name, whole, measure), name);
    const std::string cut = fit_label(name, whole * 0.6f, measure);
    ASSERT_TRUE(cut.ends_with("\xE2\x80\xA6"));
    const std::string prefix = cut.substr(0, cut.size() - 3);
    EXPECT_TRUE(name.starts_with(prefix));
    // A UTF-8 continuation byte has 10 as its top bits; finding one right after the prefix would
    // mean the cut split a character.
    EXPECT_NE((static_cast<unsigned char>(name[prefix.size()]) & 0xC0), 0x80u);
    EXPECT_LE(measure(cut), whole * 0.6f);
}

}  // namespace
