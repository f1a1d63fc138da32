#pragma once

#include <imgui.h>

#include <array>
#include <cstdint>
#include <string>

#include "tree/file_node.hpp"

namespace tarvok::gui {

// The tooltip's five lines: name (drawn strong), type, size, share of the directory, path.
std::array<std::string, 5> tooltip_lines(const FileNode& child, std::uint64_t directory_total);

// Top-left corner of a box of `box_size` 16 points from the pointer, on the side of the pointer
// that faces the middle of the display, moved inside the display where it would cross an edge.
ImVec2 tooltip_placement(ImVec2 pointer, ImVec2 display_size, ImVec2 box_size);

// Shows the tile tooltip for `child` next to the pointer.
void show_tile_tooltip(const FileNode& child, std::uint64_t directory_total);

}  // namespace tarvok::gui
