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

}  // namespace

float panel_width(const PanelWidth& panel) {
    return std::clamp(stored_width(panel), panel.min_width, panel.max_width);
}

void panel_edge(const PanelWidth& panel, float height, float growth) {
    float& width = stored_width(panel);
    ImGui::PushID(panel.id);
    const ImVec2 top = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("edge", ImVec2(PANEL_EDGE_WIDTH, std::max(height, 1.0f)));
    const bool hovered = ImGui::IsItemHovered();
    const bool active = ImGui::IsItemActive();
    ImGui::PopID();
    if (hovered || active) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    if (active) {
        width = std::clamp(width + growth * ImGui::GetIO().MouseDelta.x, panel.min_width,
                           panel.max_width);
    }
    const float x = top.x + PANEL_EDGE_WIDTH * 0.5f;
    ImGui::GetWindowDrawList()->AddLine(ImVec2(x, top.y), ImVec2(x, top.y + height),
                                        edge_color(hovered, active));
}

}  // namespace tarvok::gui
