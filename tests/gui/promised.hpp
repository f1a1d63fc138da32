#pragma once

// What the program promises its users to see, quoted once for every test: texts, colours and
// sizes as the user meets them, written here by hand and never taken from the program's own
// constants, so that a test compares the program against them rather than against itself.

#include <imgui.h>

#include <array>

namespace promised {

constexpr ImU32 rgb(int r, int g, int b) {
    return IM_COL32(r, g, b, 255);
}

// Panels, and the even rows of the table: the panel lightened by 5 per channel.
inline constexpr ImU32 PANEL = rgb(15, 16, 22);
inline constexpr ImU32 EVEN_ROW = rgb(20, 21, 27);

// Version label, location text, section titles of the details panel.
inline constexpr ImU32 ACCENT = rgb(120, 200, 255);
inline constexpr ImU32 DETAILS_PATH = rgb(255, 255, 0);
inline constexpr ImU32 GREY_MESSAGE = rgb(160, 160, 160);

// The frame around the widget that has the keyboard focus: the theme's selection outline.
inline constexpr ImU32 FOCUS_FRAME = rgb(160, 210, 255);

// Text of a button at rest, and hovered or pressed.
inline constexpr ImU32 BUTTON_TEXT = rgb(200, 200, 210);
inline constexpr ImU32 BUTTON_TEXT_HOVERED = rgb(255, 255, 255);

inline constexpr std::array<ImU32, 5> FILE_TILES = {rgb(255, 140, 100), rgb(255, 180, 80),
                                                    rgb(255, 160, 120), rgb(240, 150, 90),
                                                    rgb(255, 130, 110)};
inline constexpr std::array<ImU32, 5> DIRECTORY_TILES = {rgb(100, 150, 255), rgb(80, 180, 220),
                                                         rgb(120, 200, 180), rgb(90, 170, 240),
                                                         rgb(110, 160, 200)};
// A tile is drawn at 85 % of its colour for a tiny share, rising to its full colour at a share
// of one half.
inline constexpr double TILE_DIMMEST = 0.85;

// The details panel, top to bottom.
inline constexpr const char* DETAILS = "Details";
inline constexpr const char* SELECTED_ITEM_DETAILS = "Selected Item Details";
inline constexpr const char* NO_ITEM_SELECTED = "No item selected";
inline constexpr const char* CLICK_AN_ITEM = "Click an item in the tree to view details.";
inline constexpr const char* SCAN_STATISTICS = "Scan Statistics";
inline constexpr const char* CURRENT_DIRECTORY = "Current Directory";

// Points of space the details panel leaves beyond the usual gap between two lines.
inline constexpr float SPACE_AFTER_TITLE = 5.0f;
inline constexpr float SPACE_BEFORE_PATH = 5.0f;
inline constexpr float SPACE_BEFORE_CURRENT_DIRECTORY = 10.0f;

}  // namespace promised
