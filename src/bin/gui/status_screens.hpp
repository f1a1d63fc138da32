#pragma once

#include <string>

#include "scan.hpp"

namespace tarvok::gui {

// Shown while idle: what to do next, centred.
void draw_ready_screen();

// Live file count and the entry being read. Takes the progress's path lock, so the caller may
// hold the shared-state lock but nothing that the worker holds while publishing. No extra frame
// is requested when the scan ends: the window redraws continuously.
void draw_scanning_screen(ScanProgress& progress);

// The scan's error in red and Try Again.
void draw_failure_screen(const std::string& message, bool& reset_requested);

}  // namespace tarvok::gui
