#pragma once

#include <imgui.h>
#include <toolkit_internals.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "layout/treemap_layout.hpp"
#include "tree/file_node.hpp"
#include "treemap/tile_grid.hpp"

namespace tarvok::gui {

// Where the tiles of one directory lie in one drawing area, and in which colours: everything
// about the treemap that needs neither fonts nor a frame, so it can be worked out on any thread.
struct TreemapGeometry {
    ImRect area;
    std::vector<TreemapTile> tiles;
    std::vector<ImRect> rects;  // drawn rectangles, in window coordinates
    std::vector<ImU32> fills;
    std::uint64_t total = 0;  // of all children's sizes, saturating
    TileGrid grid;

    // Position in `tiles` of the tile under `point`: the last one drawn that contains it.
    [[nodiscard]] std::optional<std::size_t> tile_at(ImVec2 point) const {
        return grid.topmost_at(point, rects);
    }
};

// The treemap of `children` in `area`.
TreemapGeometry lay_out_treemap(std::span<const FileNode> children, const ImRect& area);

}  // namespace tarvok::gui
