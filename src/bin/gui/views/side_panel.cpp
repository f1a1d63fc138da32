/*
 * Shares a row's width between two side panels and the centre, and keeps the widths the user
 * drags. A dragged width lives in the current window's state storage, so reads and drags must run
 * in the same window and ID scope. The caller passes stored or default widths to share_width, then
 * draws the edges; a drag there changes the stored width, which the next layout picks up.
 */
#include "views/side_panel.hpp"

#include <algorithm>

namespace tarvok::gui {
namespace {

// Marks a panel without a stored width; fit never returns less than 0, so no drag can produce it.
constexpr float NOT_DRAGGED = -1.0f;

float& dragged_width(const PanelWidth& panel) {
    return *ImGui::GetStateStorage()->GetFloatRef(ImGui::GetID(panel.id), NOT_DRAGGED);
}

ImU32 edge_color(bool hovered, bool active) {
    if (active) return ImGui::GetColorU32(ImGuiCol_SeparatorActive);
    if (hovered) return ImGui::GetColorU32(ImGuiCol_SeparatorHovered);
    return ImGui::GetColorU32(ImGuiCol_Separator);
}

// Within the panel's range and the room, the room winning when it is narrower than the range.
float fit(const PanelWidth& panel, float wanted, float room) {
    const float in_range = std::clamp(wanted, panel.min_width, panel.max_width);
    return std::max(std::min(in_range, room), 0.0f);
}

}  // namespace

float panel_width(const PanelWidth& panel) {
    const float dragged = dragged_width(panel);
    return std::clamp(dragged == NOT_DRAGGED ? panel.default_width : dragged, panel.min_width,
                      panel.max_width);
}

bool panel_dragged(const PanelWidth& panel) {
    return dragged_width(panel) != NOT_DRAGGED;
}

PanelWidths share_width(float room, const PanelWidth& left, float left_wanted, float left_content,
                        const PanelWidth& right, float right_wanted, float right_floor,
                        float centre_content) {
    const float l = fit(left, left_wanted, room);
    const float rest = std::max(room - l, 0.0f);
    // The details keep their minimum unless even the right panel's minimum does not fit beside it.
    const float right_room = std::max(rest - DETAILS_MIN_WIDTH, std::min(right.min_width, rest));
    float r = fit(right, right_wanted, right_room);
    const float centre_need = std::max(DETAILS_MIN_WIDTH, centre_content);
    // fit keeps l within left.max_width, so the upper bound is never negative, as std::clamp
    // requires.
    const float growth = std::clamp(left_content - l, 0.0f, left.max_width - l);
    // With 1000 points, l 400, r 300, floor 200, centre need 350 and left content 450, growth is
    // 50 and lacking 100: r drops to 200, and the left panel grows to 450.
    const float lacking = centre_need + growth - (rest - r);
    if (lacking > 0.0f) r -= std::clamp(r - right_floor, 0.0f, lacking);
    const float spare = std::max(rest - r - centre_need, 0.0f);
    const float grown = std::min(growth, spare);
    return {l + grown, r, std::max(rest - r - grown, 0.0f), right_room};
}

void panel_edge(const PanelWidth& panel, float shown, float height, float growth, float room) {
    // Looked up before PushID, which would change the key that panel_width reads.
    float& width = dragged_width(panel);
    ImGui::PushID(panel.id);
    const ImVec2 top = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("edge", ImVec2(PANEL_EDGE_WIDTH, std::max(height, 1.0f)));
    const bool hovered = ImGui::IsItemHovered();
    const bool active = ImGui::IsItemActive();
    ImGui::PopID();
    if (hovered || active) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    // The first drag starts from the width on screen, however the panel came by it.
    const float dx = ImGui::GetIO().MouseDelta.x;
    // A click without movement stores nothing, so the panel still counts as not dragged.
    if (active && dx != 0.0f) {
        width = fit(panel, (width == NOT_DRAGGED ? shown : width) + growth * dx, room);
    }
    const float x = top.x + PANEL_EDGE_WIDTH * 0.5f;
    ImGui::GetWindowDrawList()->AddLine(ImVec2(x, top.y), ImVec2(x, top.y + height),
                                        edge_color(hovered, active));
}

}  // namespace tarvok::gui
