#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "treemap/crowd_layer.hpp"

namespace {

using namespace tarvok;
using namespace tarvok::gui;

TreemapTile tile_of_area(float area) {
    TreemapTile t;
    t.width = area / 4.0f;
    t.height = 4.0f;
    return t;
}

// The crowd is the longest tail of tiles each smaller than the limit: a larger tile after a
// smaller one (rounding can leave one so) ends it there.
TEST(CrowdLayer, CrowdIsTheTailOfSmallTiles) {
    const struct {
        std::vector<float> areas;
        std::size_t start;
    } cases[] = {
        {{}, 0},       {{1000, 500, 100}, 3}, {{1000, 63, 10, 0}, 1}, {{1000, 50, 64, 10, 0.5f}, 3},
        {{20, 10}, 0},
    };
    for (const auto& c : cases) {
        std::vector<TreemapTile> tiles;
        for (const float a : c.areas) tiles.push_back(tile_of_area(a));
        EXPECT_EQ(crowd_start(tiles), c.start) << c.areas.size();
    }
}

// Pixel (x, y) of the window; one the block does not hold reads as 0xDEADBEEF.
std::uint32_t pixel(const PixelBlock& b, int x, int y) {
    if (x < b.x || y < b.y || x >= b.x + b.width || y >= b.y + b.height) return 0xDEADBEEF;
    return b.pixels[static_cast<std::size_t>(y - b.y) * static_cast<std::size_t>(b.width) +
                    static_cast<std::size_t>(x - b.x)];
}

// Tiles painted in order into the pixels they reach: a fill shows its colour, opaque, where the
// border has faded out; on the border's path the fill is darkened by alpha 60; a tile thinner
// than a point is border alone, black and partly transparent; what no tile reaches is clear,
// and the block reaches no further than the tiles do, nor beyond the area.
TEST(CrowdLayer, TilesArePaintedIntoThePixelsTheyReach) {
    const ImRect area(ImVec2(100, 50), ImVec2(200, 150));
    const ImU32 red = IM_COL32(200, 0, 0, 255);
    const ImU32 blue = IM_COL32(0, 0, 200, 255);
    const std::vector<ImRect> rects = {
        ImRect(ImVec2(0, 0), ImVec2(1, 1)),                    // before the crowd: not painted
        ImRect(ImVec2(110.0f, 60.0f), ImVec2(130.0f, 80.0f)),  // 20 x 20
        ImRect(ImVec2(140.5f, 60.5f), ImVec2(140.5f, 90.5f)),  // no width
        ImRect(ImVec2(125.5f, 75.5f), ImVec2(135.5f, 85.5f)),  // over the first's corner
    };
    const std::vector<ImU32> fills = {blue, red, red, blue};
    for (const float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        const PixelBlock b = paint_crowd(rects, fills, 1, area, ImVec2(scale, scale));
        const auto at = [&](float x, float y) {
            return pixel(b, static_cast<int>(x * scale), static_cast<int>(y * scale));
        };
        // The tiles reach from 110 - 1 to 140.5 + 2.5 at most, and a pixel of rounding.
        EXPECT_GE(static_cast<float>(b.x), (110.0f - 5.0f) * scale);
        EXPECT_LE(static_cast<float>(b.x + b.width), (140.5f + 5.0f) * scale);
        EXPECT_EQ(b.pixels.size(), static_cast<std::size_t>(b.width * b.height));

        EXPECT_EQ(at(115.2f, 70.2f), red);
        EXPECT_EQ(at(130.2f, 80.2f), blue);  // the later tile is on top
        // Near the path half a point inside the edge the fill is darkened; right on it (a pixel
        // centre at 1 pixel per point), by alpha 60: to 195/255 of red.
        const std::uint32_t edge = at(110.5f, 70.2f);
        EXPECT_EQ(edge >> 24, 255u);
        EXPECT_LT(edge & 0xFF, 190u);
        if (scale == 1.0f) {
            EXPECT_NEAR(static_cast<double>(edge & 0xFF), 200.0 * 195 / 255, 1.0);
        }
        EXPECT_EQ(at(135.2f, 65.2f), 0u);  // reached by no tile
        const std::uint32_t thin = at(140.2f, 75.2f);
        EXPECT_EQ(thin & 0xFFFFFF, 0u);
        EXPECT_GT(thin >> 24, 0u);
        EXPECT_LT(thin >> 24, 255u);
    }
    EXPECT_TRUE(paint_crowd(rects, fills, rects.size(), area, ImVec2(1, 1)).empty());
    // Tiles beyond the area paint nothing.
    EXPECT_TRUE(
        paint_crowd(rects, fills, 1, ImRect(ImVec2(300, 300), ImVec2(400, 400)), ImVec2(1, 1))
            .empty());
}

}  // namespace
