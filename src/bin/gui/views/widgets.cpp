/*
 * Draws buttons in a look that follows their state and, when a probe is installed, records where
 * widgets and regions were laid out. ScopedLook pushes the look before a widget is submitted and
 * pops it on destruction; button() wraps one around the toolkit's button, then stores its
 * rectangle under the label. The overload with a focus stop builds on that and adds keyboard
 * activation.
 */
#include "views/widgets.hpp"

#include <imgui_internal.h>

#include "views/theme.hpp"

namespace tarvok::gui {
namespace {

// Runs before the widget is submitted, so this frame's hover is not known yet and the previous
// frame's stands in. Disabled is tested first and wins over press and hover.
const WidgetLook& look_of(ImGuiID id) {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    if ((g.CurrentItemFlags & ImGuiItemFlags_Disabled) != 0) return INACTIVE_LOOK;
    if (g.ActiveId == id) return ACTIVE_LOOK;
    if (g.HoveredIdPreviousFrame == id) return HOVERED_LOOK;
    return INACTIVE_LOOK;
}

WidgetProbe* installed_probe() {
    // UserData is untyped: it must hold a WidgetProbe or null, since the cast checks nothing.
    return static_cast<WidgetProbe*>(ImGui::GetIO().UserData);
}

WidgetProbe* region_probe() {
    WidgetProbe* probe = installed_probe();
    return probe != nullptr && probe->regions ? probe : nullptr;
}

}  // namespace

void probe_last_item(const char* label) {
    if (WidgetProbe* probe = installed_probe()) {
        probe->rects[label] = {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
    }
}

bool probing_regions() {
    return region_probe() != nullptr;
}

void probe_region_item(const char* label) {
    if (WidgetProbe* probe = region_probe()) {
        probe->rects[label] = {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
    }
}

void probe_region(const std::string& label, ImVec2 min, ImVec2 max) {
    if (WidgetProbe* probe = region_probe()) probe->rects[label] = {min, max};
}

void probe_region_window(const char* label) {
    if (WidgetProbe* probe = region_probe()) {
        const ImVec2 pos = ImGui::GetWindowPos();
        const ImVec2 size = ImGui::GetWindowSize();
        probe->rects[label] = {pos, {pos.x + size.x, pos.y + size.y}};
    }
}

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
    // A disabled button is still drawn and probed, but returns before it registers as a focus stop
    // or answers the keyboard.
    if ((ImGui::GetCurrentContext()->CurrentItemFlags & ImGuiItemFlags_Disabled) != 0) return false;
    focus.stop_item(stop);
    return clicked || focus.activated(stop);
}

}  // namespace tarvok::gui
