#pragma once

#include <imgui.h>
#include <toolkit_internals.hpp>

#include <cstddef>
#include <vector>

#include "layout/treemap_layout.hpp"
#include "shell/pixel_block.hpp"

namespace tarvok::gui {

// Tiles laid out on less than this many square points make up the crowd: too small for a label,
// they cost the renderer as much as any tile (ten triangles each) and cover a pixel or a few,
// so they are painted on the CPU instead, at a cost that follows the pixels they cover. The
// renderer then draws at most one tile per this many square points of the treemap.
inline constexpr float CROWD_TILE_AREA = 64.0f;

// The first tile of the crowd, the tile count when there is none. Tiles shrink along the list
// (it is sorted largest first), so from there on every tile belongs to it.
std::size_t crowd_start(const std::vector<TreemapTile>& tiles);

// Paints the tiles of `rects` (drawn rectangles, window points) with `fills` from `first` on, in
// order, into the pixels of `area` at `scale` pixels per point: the block to lay over the tiles
// before them. A tile paints as the renderer draws one: its fill over the pixels whose centres it
// covers (left and top edges included), then its border, black at alpha 60 of 255 on the path
// half a point inside its rectangle, fading linearly to nothing one point either side of it,
// with square outer corners. Where a rectangle is so thin that its border's sides meet, each
// pixel takes the border once, from its nearest side. Pixels no tile reaches are transparent;
// the block covers only the pixels the crowd reaches.
PixelBlock paint_crowd(const std::vector<ImRect>& rects, const std::vector<ImU32>& fills,
                       std::size_t first, const ImRect& area, ImVec2 scale);

}  // namespace tarvok::gui
