#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "widgets/keyboard_focus.hpp"

namespace tarvok::gui {

// Shown while idle: what to do next, centred.
void draw_ready_screen();

// The entry a scan is reading (its progress's current path) as display text, or "Starting..."
// before the first.
std::string current_path_text(const std::optional<std::string>& current_path);

// Live file count and the entry being read, on one line: a path wider than the window is
// shortened in the middle.
void draw_scanning_screen(std::uint64_t files_scanned, const std::string& current_path);

// The scan's error in red and Try Again.
void draw_failure_screen(const std::string& message, bool& reset_requested, KeyboardFocus& focus);

}  // namespace tarvok::gui
