#pragma once

#include <imgui.h>
#include <toolkit_internals.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "layout/treemap_layout.hpp"
#include "shell/pixel_block.hpp"
#include "tree/file_node.hpp"
#include "treemap/tile_grid.hpp"

namespace tarvok::gui {

// Where the tiles of one directory lie in one drawing area, and in which colours: everything
// about the treemap that needs neither fonts nor a frame, so it can be worked out on any thread.
struct TreemapGeometry {
    ImRect area;
    ImVec2 scale;  // pixels per point the crowd is painted for
    std::vector<TreemapTile> tiles;
    std::vector<ImRect> rects;  // drawn rectangles, in window coordinates
    std::vector<ImU32> fills;
    std::uint64_t total = 0;  // of all children's sizes, saturating
    TileGrid grid;
    // The tiles from `crowd` on, painted on the CPU (crowd_layer.hpp); shared with whoever
    // uploads them, which may outlive the geometry.
    std::size_t crowd = 0;
    std::shared_ptr<const PixelBlock> crowd_pixels;

    // Position in `tiles` of the tile under `point`: the last one drawn that contains it.
    [[nodiscard]] std::optional<std::size_t> tile_at(ImVec2 point) const {
        return grid.topmost_at(point, rects);
    }
};

// The treemap of `children` in `area`, its crowd painted for `scale` pixels per point.
TreemapGeometry lay_out_treemap(std::span<const FileNode> children, const ImRect& area,
                                ImVec2 scale = ImVec2(1.0f, 1.0f));

}  // namespace tarvok::gui
