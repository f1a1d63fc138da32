#pragma once

#include <cstdint>
#include <string>

#include "walk/scan.hpp"
#include "widgets/keyboard_focus.hpp"

namespace tarvok::gui {

// Shown while idle: what to do next, centred.
void draw_ready_screen();

// The entry a scan is reading as display text, or "Starting..." before the first. Takes the
// progress's path lock, so the caller may hold the shared-state lock but nothing that the worker
// holds while publishing.
std::string current_path_text(ScanProgress& progress);

// Live file count and the entry being read, on one line: a path wider than the window is
// shortened in the middle. No extra frame is requested when the scan ends: the window redraws
// continuously.
void draw_scanning_screen(std::uint64_t files_scanned, const std::string& current_path);

// The scan's error in red and Try Again.
void draw_failure_screen(const std::string& message, bool& reset_requested, KeyboardFocus& focus);

}  // namespace tarvok::gui
