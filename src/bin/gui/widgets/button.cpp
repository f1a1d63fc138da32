/*
 * Chooses a button's text and outline colours from ImGui's active and hovered IDs, pushes them
 * around the draw call and pops them afterwards. The keyboard version calls the plain one first,
 * because the disabled flag, the accessibility report and the focus stop all refer to the item
 * just submitted. Mouse, keyboard and screen reader clicks then merge into one result.
 */
#include "widgets/button.hpp"

#include <toolkit_internals.hpp>

#include "widgets/access_widgets.hpp"
#include "widgets/theme.hpp"

namespace tarvok::gui {
namespace {

const WidgetLook& look_of(ImGuiID id) {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    if ((g.CurrentItemFlags & ImGuiItemFlags_Disabled) != 0) return INACTIVE_LOOK;
    if (g.ActiveId == id) return ACTIVE_LOOK;
    // The button is not submitted yet, so this frame's hover is unknown and the previous frame's
    // stands in.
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
    const bool enabled =
        (ImGui::GetCurrentContext()->CurrentItemFlags & ImGuiItemFlags_Disabled) == 0;
    // A screen reader's click is a click; moving its focus here moves the keyboard's.
    const AccessAsk asked = access_button(label, enabled, enabled && focus.has(stop));
    // Leaving before stop_item() keeps a disabled button out of the stops Tab can land on.
    if (!enabled) return false;
    if (asked.focus) focus.request(stop, true);
    focus.stop_item(stop);
    return clicked || focus.activated(stop) || asked.click;
}

}  // namespace tarvok::gui
