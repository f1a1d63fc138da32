#pragma once

#include <string>

#include "widgets/keyboard_focus.hpp"

namespace tarvok::gui {

// The floating "Message" window with `text` and OK; true in the frame OK was clicked or
// activated from the keyboard. Its position and size are remembered by its title, so every
// message reuses the same window.
bool show_message_window(const std::string& text, KeyboardFocus& focus);

}  // namespace tarvok::gui
