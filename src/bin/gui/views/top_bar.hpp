#pragma once

#include <string>

namespace tarvok::gui {

// What the top bar asks for during a frame.
struct TopBarRequests {
    bool start_requested = false;
    bool browse_requested = false;
    bool path_edited = false;  // the user changed the field's text
};

// Title and version on the left, the path field with Browse next to them, Start Scan at the
// right edge (greyed out unless `start_enabled`).
void draw_top_bar(std::string& path_input, bool start_enabled, TopBarRequests& requests);

}  // namespace tarvok::gui
