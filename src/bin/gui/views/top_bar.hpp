#pragma once

#include <string>

#include "widgets/keyboard_focus.hpp"

namespace tarvok::gui {

// What the top bar asks for during a frame.
struct TopBarRequests {
    bool start_requested = false;
    bool browse_requested = false;
    bool path_edited = false;  // the user changed the field's text
};

// Title and version on the left, the path field with Browse next to them, Start Scan at the
// right edge (greyed out unless `start_enabled`). The field is edited while it has the keyboard
// focus: Tab into it starts an edit, Tab out of it or Enter ends it.
void draw_top_bar(std::string& path_input, bool start_enabled, TopBarRequests& requests,
                  KeyboardFocus& focus);

}  // namespace tarvok::gui
