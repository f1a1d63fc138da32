/*
 * Draws the current location on one line, with a button for leaving it when there is a parent to
 * go to.
 */
#include "location_bar.hpp"

#include <imgui.h>

#include "icons.hpp"
#include "style.hpp"
#include "text_style.hpp"

namespace tarvok::gui {

std::string go_up_label() {
    return std::string(icon::GO_UP) + " Go Up";
}

bool draw_location_bar(const std::string& location_text, bool can_go_up) {
    // The labels share the button's baseline.
    ImGui::AlignTextToFramePadding();
    plain_text("Location:");
    ImGui::SameLine();
    colored_text(location_text, ACCENT_COLOR);
    // Without a parent no button is drawn, so no click can be reported.
    if (!can_go_up) return false;
    ImGui::SameLine();
    return ImGui::Button(go_up_label().c_str());
}

}  // namespace tarvok::gui
