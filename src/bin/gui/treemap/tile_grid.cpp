/*
 * Finds the rectangles at a point or near a region by looking only at the grid cells concerned.
 * The constructor files each rectangle's position under the cells it overlaps, all in one flat
 * array, and the queries use the same cells_of() mapping to find them again. Only positions are
 * stored, so queries must be given the same rectangles the grid was built from.
 */
#include "treemap/tile_grid.hpp"

#include <algorithm>
#include <cmath>

namespace tarvok::gui {
namespace {

constexpr int MAX_CELLS_PER_SIDE = 128;
constexpr float MIN_CELL = 8.0f;

int cells_along(float extent) {
    // An extent of 300 gives ceil(37.5) = 38 cells; 2000 would give 250 and is held to 128, so
    // cells grow to about 15.6 points. An empty extent still gets one cell.
    return std::clamp(static_cast<int>(std::ceil(extent / MIN_CELL)), 1, MAX_CELLS_PER_SIDE);
}

// Edges included: a tile thinner than its inset is a rectangle without area.
bool touches(const ImRect& a, const ImRect& b) {
    return a.Min.x <= b.Max.x && b.Min.x <= a.Max.x && a.Min.y <= b.Max.y && b.Min.y <= a.Max.y;
}

}  // namespace

TileGrid::TileGrid(const std::vector<ImRect>& rects, const ImRect& area)
    : area_(area), columns_(cells_along(area.GetWidth())), rows_(cells_along(area.GetHeight())) {
    // At least one point of extent keeps the cell size above zero, since cells_of() divides by it.
    cell_size_ = ImVec2(std::max(area.GetWidth(), 1.0f) / static_cast<float>(columns_),
                        std::max(area.GetHeight(), 1.0f) / static_cast<float>(rows_));
    const auto cell_count = static_cast<std::size_t>(columns_ * rows_);
    cell_start_.assign(cell_count + 1, 0);
    const auto each_cell = [&](const ImRect& r, auto&& visit) {
        const CellSpan s = cells_of(r);
        for (int y = s.y0; y <= s.y1; ++y) {
            for (int x = s.x0; x <= s.x1; ++x) visit(static_cast<std::size_t>(y * columns_ + x));
        }
    };
    // Counts go one slot further on, so that the running sum leaves each cell's start in its own
    // slot: counts 2, 0, 3 become 0, 2, 2, 5, and cell 2 owns entries 2 to 4.
    for (const ImRect& r : rects) each_cell(r, [&](std::size_t c) { ++cell_start_[c + 1]; });
    for (std::size_t c = 0; c < cell_count; ++c) cell_start_[c + 1] += cell_start_[c];
    tiles_.resize(cell_start_[cell_count]);
    // The next free entry of each cell. Filling in order of position keeps each cell's list
    // ascending, which both queries rely on.
    std::vector<std::uint32_t> fill(cell_start_.begin(), cell_start_.end() - 1);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        each_cell(rects[i],
                  [&](std::size_t c) { tiles_[fill[c]++] = static_cast<std::uint32_t>(i); });
    }
}

TileGrid::CellSpan TileGrid::cells_of(const ImRect& r) const {
    const auto cell = [](float v, float origin, float size, int count) {
        // Whatever lies outside the area falls into the border cells, for rectangles and query
        // points alike, so they still meet there.
        return std::clamp(static_cast<int>(std::floor((v - origin) / size)), 0, count - 1);
    };
    return {cell(r.Min.x, area_.Min.x, cell_size_.x, columns_),
            cell(r.Min.y, area_.Min.y, cell_size_.y, rows_),
            cell(r.Max.x, area_.Min.x, cell_size_.x, columns_),
            cell(r.Max.y, area_.Min.y, cell_size_.y, rows_)};
}

std::optional<std::size_t> TileGrid::topmost_at(ImVec2 point,
                                                const std::vector<ImRect>& rects) const {
    if (columns_ == 0) return std::nullopt;
    const CellSpan s = cells_of(ImRect(point, point));
    const auto c = static_cast<std::size_t>(s.y0 * columns_ + s.x0);
    // Runs backwards so that the last drawn match wins; reading k - 1 lets the unsigned counter
    // stop at a start of 0.
    for (std::uint32_t k = cell_start_[c + 1]; k > cell_start_[c]; --k) {
        const ImRect& r = rects[tiles_[k - 1]];
        if (point.x >= r.Min.x && point.x <= r.Max.x && point.y >= r.Min.y && point.y <= r.Max.y) {
            return tiles_[k - 1];
        }
    }
    return std::nullopt;
}

std::vector<std::uint32_t> TileGrid::near(const ImRect& region, float margin,
                                          const std::vector<ImRect>& rects, std::size_t end) const {
    std::vector<std::uint32_t> found;
    if (columns_ == 0) return found;
    ImRect wide = region;
    wide.Expand(margin);
    const CellSpan s = cells_of(wide);
    for (int y = s.y0; y <= s.y1; ++y) {
        for (int x = s.x0; x <= s.x1; ++x) {
            const auto c = static_cast<std::size_t>(y * columns_ + x);
            // The list ascends, so the first position at or past `end` finishes the cell.
            for (std::uint32_t k = cell_start_[c]; k < cell_start_[c + 1] && tiles_[k] < end; ++k) {
                if (touches(rects[tiles_[k]], wide)) found.push_back(tiles_[k]);
            }
        }
    }
    // A tile that spans several cells is found once in each; sorting brings the repeats together
    // for unique().
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

}  // namespace tarvok::gui
