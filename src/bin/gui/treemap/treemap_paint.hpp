#pragma once

#include <imgui.h>
#include <toolkit_internals.hpp>

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "layout/treemap_layout.hpp"

namespace tarvok::gui {

inline constexpr std::array<ImU32, 5> FILE_PALETTE = {
    IM_COL32(255, 140, 100, 255), IM_COL32(255, 180, 80, 255), IM_COL32(255, 160, 120, 255),
    IM_COL32(240, 150, 90, 255), IM_COL32(255, 130, 110, 255)};

inline constexpr std::array<ImU32, 5> DIRECTORY_PALETTE = {
    IM_COL32(100, 150, 255, 255), IM_COL32(80, 180, 220, 255), IM_COL32(120, 200, 180, 255),
    IM_COL32(90, 170, 240, 255), IM_COL32(110, 160, 200, 255)};

// Fill colour of a tile: its palette colour, dimmed to 85 % for a tiny share and full from a
// share of one half.
ImU32 tile_fill_color(bool is_dir, std::uint64_t child_index, double share);

// The drawn rectangle of a tile at `origin`: inset by half a point, and at least one point
// thick before the inset.
ImRect tile_rect(ImVec2 origin, const TreemapTile& tile);

using MeasureText = std::function<float(std::string_view)>;

// The label a tile of `available` width shows: the whole name when it fits, else the longest
// prefix that fits with an ellipsis, cut at one of `cuts` (ascending byte offsets, each ending
// a cluster) or, with none given, after any code point; empty when nothing fits.
std::string fit_label(std::string_view name, float available, const MeasureText& measure,
                      const std::vector<std::size_t>& cuts = {});

// Whether a rectangle is large enough to carry a label.
bool has_label_room(const ImRect& rect);

// What drawing a tile needs besides its own geometry.
struct TilePainter {
    ImDrawList* draw_list = nullptr;
    ImFont* label_font = nullptr;
    float label_font_size = 0.0f;
    ImRect clip;  // the drawing area's clip rectangle
};

// Fill, border (white and 2.5 points when selected) and label of one tile.
void paint_tile(const TilePainter& painter, const ImRect& rect, ImU32 fill, bool selected,
                std::string_view name);

// The selection border alone, as paint_tile draws it.
void paint_selection_border(ImDrawList& dl, const ImRect& rect);

}  // namespace tarvok::gui
