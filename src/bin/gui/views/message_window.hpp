#pragma once

#include <string>

namespace tarvok::gui {

// The floating "Message" window with `text` and OK; true in the frame OK was clicked. Its
// position and size are remembered by its title, so every message reuses the same window.
bool show_message_window(const std::string& text);

}  // namespace tarvok::gui
