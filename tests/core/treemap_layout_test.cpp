/*
 * Checks layout_treemap in three ways: small layouts with known rectangles, edge cases such as
 * zero or huge sizes, and random children whose tiles must equal those of reference_layout to the
 * last bit. That comparison calls the detail version, whose slack argument widens its intervals
 * and so forces the slower ways of deciding a row. TailSums gets a test of its own with the same
 * widening.
 */
#include "layout/treemap_layout.hpp"

#include "layout/tail_sum.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tarvok {
namespace {

// Names follow the position (n0, n1 and so on) and odd positions become directories, which the
// is_dir checks rely on.
std::vector<FileNode> nodes(const std::vector<std::uint64_t>& sizes) {
    std::vector<FileNode> out;
    for (const std::uint64_t size : sizes) {
        FileNode n;
        std::string name = "n";
        name += std::to_string(out.size());
        n.name = name;
        n.size = size;
        n.is_dir = out.size() % 2 == 1;
        out.push_back(std::move(n));
    }
    return out;
}

struct Box {
    double x, y, w, h;
};

// Fits layouts whose tiles are the first children in order, as child_index must equal the tile's
// position. The tolerance lets expected values be written to two decimals, such as 171.43 for
// 171.4286.
void expect_tiles(const std::vector<TreemapTile>& tiles, const std::vector<Box>& want) {
    ASSERT_EQ(tiles.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tiles[i].child_index, i);
        EXPECT_NEAR(tiles[i].x, want[i].x, 0.005);
        EXPECT_NEAR(tiles[i].y, want[i].y, 0.005);
        EXPECT_NEAR(tiles[i].width, want[i].w, 0.005);
        EXPECT_NEAR(tiles[i].height, want[i].h, 0.005);
    }
}

TEST(TreemapLayout, SquarifiesTheClassicExample) {
    const auto children = nodes({6, 6, 4, 3, 2, 2, 1});
    // The sizes add up to 24, so 6 and 6 form a column 12/24 of the width, 300, with items 200
    // high and an aspect of 1.5. Adding 4 would make the column 400 wide and that item 100 high,
    // an aspect of 4, so it closes. The 300 by 400 left is taller than wide, so 4 and 3 share a
    // row on top, 7/12 of 400 high. The last three are placed one at a time.
    const auto tiles = layout_treemap(children, 600.0f, 400.0f);
    expect_tiles(tiles, {{0, 0, 300, 200},
                         {0, 200, 300, 200},
                         {300, 0, 171.43, 233.33},
                         {471.43, 0, 128.57, 233.33},
                         {300, 233.33, 120, 166.67},
                         {420, 233.33, 120, 166.67},
                         {540, 233.33, 60, 166.67}});
    EXPECT_EQ(tiles[1].size, 6u);
    EXPECT_TRUE(tiles[1].is_dir);
    EXPECT_FALSE(tiles[2].is_dir);
    EXPECT_DOUBLE_EQ(tiles[6].share, 1.0 / 24.0);
}

TEST(TreemapLayout, SimpleShapes) {
    expect_tiles(layout_treemap(nodes({42}), 300.0f, 200.0f), {{0, 0, 300, 200}});
    // Both items in one column would be worse than one alone: one column each.
    expect_tiles(layout_treemap(nodes({5, 5}), 200.0f, 100.0f),
                 {{0, 0, 100, 100}, {100, 0, 100, 100}});
    // A square free rectangle takes a column at the left.
    expect_tiles(layout_treemap(nodes({3, 1}), 100.0f, 100.0f),
                 {{0, 0, 75, 100}, {75, 0, 25, 100}});
}

TEST(TreemapLayout, NothingToPlace) {
    EXPECT_TRUE(layout_treemap(nodes({}), 600.0f, 400.0f).empty());
    EXPECT_TRUE(layout_treemap(nodes({0, 0, 0}), 600.0f, 400.0f).empty());
    EXPECT_TRUE(layout_treemap(nodes({5, 3}), 0.0f, 400.0f).empty());
    EXPECT_TRUE(layout_treemap(nodes({5, 3}), 600.0f, 0.0f).empty());
}

TEST(TreemapLayout, TrailingZeroSizesGetNoTile) {
    // Once 8 and 4 are placed, the remaining shares add up to 0 and the layout ends.
    const auto tiles = layout_treemap(nodes({8, 4, 0, 0}), 600.0f, 400.0f);
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[1].child_index, 1u);
}

TEST(TreemapLayout, ZeroBeforeAPositiveSizeStartsTheLastRow) {
    // 8 takes a column and 4 a row, leaving about 280 by 171. The zero child has a zero side, so a
    // row holding it gets the worst score; that ties with the starting score, and ties extend the
    // row, so 2 and 1 join it.
    const auto tiles = layout_treemap(nodes({8, 4, 0, 2, 1}), 600.0f, 400.0f);
    ASSERT_EQ(tiles.size(), 5u);
    // The zero-size child opens the final row, which takes every child after it.
    EXPECT_TRUE(tiles[2].width == 0.0f || tiles[2].height == 0.0f);
    const bool column = tiles[2].x == tiles[3].x && tiles[3].x == tiles[4].x;
    const bool row = tiles[2].y == tiles[3].y && tiles[3].y == tiles[4].y;
    EXPECT_TRUE(column || row);
}

TEST(TreemapLayout, HugeSizesSaturateInsteadOfWrapping) {
    // Twice this size overflows 64 bits. With the total held at the maximum each raw share is
    // close to 1, and dividing by the sum of the shares brings it to 0.5.
    const std::uint64_t big = std::numeric_limits<std::uint64_t>::max() - 10;
    const auto tiles = layout_treemap(nodes({big, big}), 200.0f, 100.0f);
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_NEAR(tiles[0].share, 0.5, 1e-12);
}

// The layout exactly as described, with every sum recomputed and every item's aspect ratio
// checked, to hold the faster implementation to the same floating-point results.
std::vector<TreemapTile> reference_layout(const std::vector<FileNode>& c, float width,
                                          float height) {
    std::vector<TreemapTile> out;
    std::uint64_t total = 0;
    for (const auto& n : c) total = saturating_add(total, n.size);
    if (total == 0) return out;
    std::vector<double> sh;
    for (const auto& n : c) sh.push_back(double(n.size) / double(total));
    double p = 0;
    for (double v : sh) p += v;
    if (p == 0) return out;
    for (double& v : sh) v /= p;
    // Adds from left to right each time: floating-point sums depend on order, and another order
    // could change the last bits being compared.
    const auto sum = [&](std::size_t a, std::size_t b) {
        double s = 0;
        for (std::size_t i = a; i < b; ++i) s += sh[i];
        return s;
    };
    const float max_f = std::numeric_limits<float>::max();
    float x = 0, y = 0, w = width, h = height;
    std::size_t start = 0;
    const std::size_t n = c.size();
    while (h > 0 && w > 0 && start < n) {
        const double q = sum(start, n);
        if (q <= 0) break;
        float best = max_f;
        std::size_t len = 1;
        for (std::size_t end = start + 1; end <= n; ++end) {
            const double r = sum(start, end);
            // Zero shares at the front have no area to measure, so the row grows until its sum is
            // positive.
            if (r <= 0) continue;
            const float s = float(r / q);
            float worst = 0;
            for (std::size_t j = start; j < end; ++j) {
                const float f = float(sh[j]);
                float iw, ih;
                // The row lies along the shorter side: across the top when the rectangle is taller
                // than wide, otherwise down the left. s is the part of the longer side it takes.
                if (h > w) {
                    ih = s * h;
                    iw = (w * f) / float(r);
                } else {
                    iw = w * s;
                    ih = (f * h) / float(r);
                }
                // 2:1 and 1:2 both score 2. A side of zero or less scores the largest float, which
                // also avoids dividing by zero.
                const float a = (iw <= 0 || ih <= 0) ? max_f : std::max(iw / ih, 1.0f / (iw / ih));
                worst = std::max(worst, a);
            }
            // An equal score still extends the row; the first worse one ends the search.
            if (best >= worst) {
                len = end - start;
                best = worst;
            } else {
                break;
            }
        }
        const double S = sum(start, start + len);
        if (S <= 0) break;
        const float s = float(S / q);
        float off = 0;
        for (std::size_t j = start; j < start + len; ++j) {
            if (h > w) {
                // Divides in double and narrows afterwards, while the trial above divides by a
                // narrowed sum. The two can round differently, so keep them distinct.
                const float iw = float(sh[j] / S) * w;
                out.push_back({j, c[j].size, sh[j], x + off, y, iw, h * s, c[j].is_dir});
                off += iw;
            } else {
                const float ih = float(sh[j] / S) * h;
                out.push_back({j, c[j].size, sh[j], x, y + off, s * w, ih, c[j].is_dir});
                off += ih;
            }
        }
        if (h > w) {
            // The position moves first, because the step is computed from the height before it
            // shrinks.
            y += h * s;
            h -= h * s;
        } else {
            x += s * w;
            w -= s * w;
        }
        start += len;
    }
    return out;
}

// Sizes over many orders of magnitude, some zero, sometimes unsorted.
std::vector<std::uint64_t> random_sizes(std::mt19937_64& rng, std::size_t n, bool sorted) {
    std::vector<std::uint64_t> sizes;
    for (std::size_t i = 0; i < n; ++i) {
        // Digits run from 0 to 11 and cap the size at 10^digits: 3 gives 0 to 1000. About one size
        // in nine is forced to zero.
        const int digits = static_cast<int>(rng() % 12);
        const auto bound = static_cast<std::uint64_t>(std::pow(10, digits)) + 1;
        sizes.push_back(rng() % 9 == 0 ? 0 : rng() % bound);
    }
    if (sorted) std::sort(sizes.rbegin(), sizes.rend());
    return sizes;
}

void expect_same_layout(const std::vector<FileNode>& children, float w, float h,
                        double slack = 1.0) {
    // Equality is exact, so reordering float operations on either side can fail here. A failed
    // ASSERT leaves only this function, and the caller's loop goes on.
    const auto got = detail::layout_treemap(children, w, h, slack);
    const auto want = reference_layout(children, w, h);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].child_index, want[i].child_index) << i;
        ASSERT_EQ(got[i].x, want[i].x) << i;
        ASSERT_EQ(got[i].y, want[i].y) << i;
        ASSERT_EQ(got[i].width, want[i].width) << i;
        ASSERT_EQ(got[i].height, want[i].height) << i;
        ASSERT_EQ(got[i].share, want[i].share) << i;
    }
}

TEST(TreemapLayout, MatchesTheLiteralAlgorithmBitForBit) {
    std::mt19937_64 rng(7);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const auto children = nodes(random_sizes(rng, 1 + rng() % 400, round % 3 != 0));
        const float w = static_cast<float>(1 + rng() % 900) + 0.25f;
        const float h = static_cast<float>(1 + rng() % 700) + 0.5f;
        expect_same_layout(children, w, h);
    }
    // Large directories, where the rows' remaining sums are long.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        expect_same_layout(nodes(random_sizes(rng, 20000, true)), 287.5f, 611.0f);
    }
    // Intervals widened until the rows are mostly decided from two neighbouring ratios, or from
    // the remaining sums added up.
    // Sizes drawn from a few values give rows whose aspects tie or nearly do, which the
    // intervals leave open.
    for (const double slack : {3e4, 1e6, 1e9}) {
        // Slack may change how a row is decided but not the resulting tiles, so the same reference
        // holds for each value.
        SCOPED_TRACE(slack);
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(round);
            auto sizes = random_sizes(rng, 1 + rng() % 3000, round % 4 != 0);
            if (round % 2 == 1) {
                // Folds the sizes to 1000, 1001 or 1002, which breaks the earlier order, hence the
                // second sort.
                for (auto& size : sizes) size = 1000 + size % 3;
                std::sort(sizes.rbegin(), sizes.rend());
            }
            expect_same_layout(nodes(sizes), 283.0f + static_cast<float>(round), 482.0f, slack);
        }
    }
}

// A tail's ratio is what dividing by its ordered sum gives, whether the interval settles it or
// the tail has to be added up (forced here by widening the interval), and lies within the bounds
// the interval gives.
TEST(TailSum, RatiosEqualThoseOfTheOrderedSum) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const double slack : {1.0, 1e9}) {
        std::vector<double> values;
        // Values spread over twelve orders of magnitude, from 1e-12 to 1, so small ones lose
        // digits when added to a large sum.
        for (int i = 0; i < 5000; ++i) values.push_back(std::pow(10.0, -12.0 * unit(rng)));
        const TailSums tails(values, slack);
        for (int k = 0; k < 300; ++k) {
            const std::size_t start = rng() % values.size();
            double ordered = 0.0;
            for (std::size_t i = start; i < values.size(); ++i) ordered += values[i];
            TailSum tail = tails.from(start);
            ASSERT_TRUE(tail.positive());
            for (int j = 0; j < 20; ++j) {
                // The tiny addend keeps the part above zero even when the draw is exactly 0.
                const double part = ordered * unit(rng) + 1e-300;
                const auto want = static_cast<float>(part / ordered);
                const auto [low, high] = tail.ratio_bounds(part);
                ASSERT_LE(low, want);
                ASSERT_GE(high, want);
                ASSERT_EQ(tail.ratio(part), want);
            }
            // Once added up, every ratio is settled.
            tail.settle();
            const auto [low, high] = tail.ratio_bounds(ordered / 3.0);
            ASSERT_EQ(low, high);
            ASSERT_EQ(low, static_cast<float>(ordered / 3.0 / ordered));
        }
    }
    const std::vector<double> zeros(10, 0.0);
    // A tail of zeros offers nothing to divide by, and positive() has to say so.
    EXPECT_FALSE(TailSums(zeros).from(3).positive());
}

TEST(TreemapLayout, TilesCoverTheRectangle) {
    std::vector<std::uint64_t> sizes;
    // Gives 500 different sizes, none of them zero: i = 13 yields 2948.
    for (std::uint64_t i = 0; i < 500; ++i) sizes.push_back(1 + (i * 7919) % 100000);
    std::sort(sizes.rbegin(), sizes.rend());
    const auto tiles = layout_treemap(nodes(sizes), 640.0f, 480.0f);
    double area = 0;
    for (const auto& t : tiles) {
        area += double(t.width) * double(t.height);
        EXPECT_GE(t.x, -0.01f);
        EXPECT_GE(t.y, -0.01f);
        EXPECT_LE(t.x + t.width, 640.01f);
        EXPECT_LE(t.y + t.height, 480.01f);
    }
    // Float rounding adds up over the tiles, so the area may be off by about 31 in 307200.
    EXPECT_NEAR(area, 640.0 * 480.0, 640.0 * 480.0 * 1e-4);
}

}  // namespace
}  // namespace tarvok
