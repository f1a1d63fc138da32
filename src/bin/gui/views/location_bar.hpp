#pragma once

#include <imgui.h>

#include <string>
#include <string_view>

#include "widgets/keyboard_focus.hpp"

namespace tarvok::gui {

// "Go Up" button label.
std::string go_up_label();

// `location_text` as it fits in `room` points: whole, or its end after an ellipsis.
std::string fit_location(std::string_view location_text, const ImFont& font, float size,
                         float room);

// "Location:", the location text in the accent colour, and "Go Up" when there is a parent to
// return to. Returns whether Go Up was clicked.
bool draw_location_bar(const std::string& location_text, bool can_go_up, KeyboardFocus& focus);

}  // namespace tarvok::gui
