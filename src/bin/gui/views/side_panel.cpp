#include "views/side_panel.hpp"

#include <algorithm>

namespace tarvok::gui {
namespace {

float& stored_width(const PanelWidth& panel) {
    return *ImGui::GetStateStorage()->GetFloatRef(ImGui::GetID(panel.id), panel.default_width);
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
    return std::clamp(stored_width(panel), panel.min_width, panel.max_width);
}

PanelWidths share_width(float room, const PanelWidth& left, float left_wanted,
                        const PanelWidth& right, float right_wanted) {
    const float l = fit(left, left_wanted, room);
    const float rest = std::max(room - l, 0.0f);
    // The details keep their minimum unless even the right panel's minimum does not fit beside it.
    const float right_room = std::max(rest - DETAILS_MIN_WIDTH, std::min(right.min_width, rest));
    const float r = fit(right, right_wanted, right_room);
    return {l, r, std::max(rest - r, 0.0f), right_room};
}

void panel_edge(const PanelWidth& panel, float height, float growth, float room) {
    float& width = stored_width(panel);
    ImGui::PushID(panel.id);
    const ImVec2 top = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("edge", ImVec2(PANEL_EDGE_WIDTH, std::max(height, 1.0f)));
    const bool hovered = ImGui::IsItemHovered();
    const bool active = ImGui::IsItemActive();
    ImGui::PopID();
    if (hovered || active) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    if (active) width = fit(panel, width + growth * ImGui::GetIO().MouseDelta.x, room);
    const float x = top.x + PANEL_EDGE_WIDTH * 0.5f;
    ImGui::GetWindowDrawList()->AddLine(ImVec2(x, top.y), ImVec2(x, top.y + height),
                                        edge_color(hovered, active));
}

}  // namespace tarvok::gui
