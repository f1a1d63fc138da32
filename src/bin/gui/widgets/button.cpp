#include "widgets/button.hpp"

#include <toolkit_internals.hpp>

#include "widgets/theme.hpp"

namespace tarvok::gui {
namespace {

const WidgetLook& look_of(ImGuiID id) {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    if ((g.CurrentItemFlags & ImGuiItemFlags_Disabled) != 0) return INACTIVE_LOOK;
    if (g.ActiveId == id) return ACTIVE_LOOK;
    if (g.HoveredIdPreviousFrame == id) return HOVERED_LOOK;
    return INACTIVE_LOOK;
}

}  // namespace

ScopedLook::ScopedLook(const char* label) {
    const WidgetLook& look = look_of(ImGui::GetID(label));
    ImGui::PushStyleColor(ImGuiCol_Text, look.text);
    ImGui::PushStyleColor(ImGuiCol_Border, look.outline);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, look.outline_width);
}

ScopedLook::~ScopedLook() {
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(2);
}

bool button(const char* label) {
    bool clicked = false;
    {
        ScopedLook look(label);
        clicked = ImGui::Button(label);
    }
    probe_last_item(label);
    return clicked;
}

bool button(const char* label, FocusStop stop, KeyboardFocus& focus) {
    const bool clicked = button(label);
    if ((ImGui::GetCurrentContext()->CurrentItemFlags & ImGuiItemFlags_Disabled) != 0) return false;
    focus.stop_item(stop);
    return clicked || focus.activated(stop);
}

}  // namespace tarvok::gui
