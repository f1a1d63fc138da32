/*
 * Gives ImGui its dark look and draws soft shadows behind windows. apply_theme loads ImGui's dark
 * preset, then overwrites the metrics and colours chosen here, so a colour not set below keeps its
 * preset value. draw_window_shadow reads the window rounding back from the current style, so its
 * corners follow the theme.
 */
#include "theme.hpp"

namespace tarvok::gui {
namespace {

// Components run from 0 to 255; ImGui's style stores them as floats from 0 to 1.
ImVec4 rgb(int r, int g, int b, int a = 255) {
    return ImGui::ColorConvertU32ToFloat4(IM_COL32(r, g, b, a));
}

void apply_metrics(ImGuiStyle& style) {
    style.WindowRounding = 8.0f;
    style.ChildRounding = 2.0f;
    style.FrameRounding = 6.0f;
    style.GrabRounding = 6.0f;
    style.PopupRounding = 6.0f;
    style.TabRounding = 6.0f;
    style.WindowBorderSize = 1.0f;
    style.ChildBorderSize = 0.0f;
    style.PopupBorderSize = 1.0f;
    style.FrameBorderSize = 0.0f;  // widgets outline themselves when hovered or pressed
}

void apply_surfaces(ImVec4* c) {
    c[ImGuiCol_WindowBg] = rgb(20, 22, 30);
    c[ImGuiCol_ChildBg] = rgb(15, 16, 22);
    c[ImGuiCol_PopupBg] = rgb(20, 22, 30);
    c[ImGuiCol_Border] = rgb(60, 60, 60);
    // Alpha 0 turns the border's shadow off.
    c[ImGuiCol_BorderShadow] = rgb(0, 0, 0, 0);
    c[ImGuiCol_TitleBg] = rgb(28, 30, 40);
    c[ImGuiCol_TitleBgActive] = rgb(28, 30, 40);
    c[ImGuiCol_TitleBgCollapsed] = rgb(28, 30, 40);
    c[ImGuiCol_MenuBarBg] = rgb(28, 30, 40);
    c[ImGuiCol_ScrollbarBg] = rgb(10, 10, 10);
    c[ImGuiCol_ScrollbarGrab] = rgb(60, 60, 60);
    c[ImGuiCol_ScrollbarGrabHovered] = rgb(70, 70, 70);
    c[ImGuiCol_ScrollbarGrabActive] = rgb(55, 55, 55);
    c[ImGuiCol_Separator] = rgb(45, 50, 65);
    c[ImGuiCol_SeparatorHovered] = rgb(120, 200, 255);
    c[ImGuiCol_SeparatorActive] = rgb(120, 200, 255);
    c[ImGuiCol_TableHeaderBg] = rgb(28, 30, 40);
    c[ImGuiCol_TableBorderStrong] = rgb(45, 50, 65);
    c[ImGuiCol_TableBorderLight] = rgb(45, 50, 65);
    c[ImGuiCol_TableRowBg] = rgb(0, 0, 0, 0);
    // White at 8 of 255, about 3%, lightens every other row slightly whatever background lies
    // beneath it.
    c[ImGuiCol_TableRowBgAlt] = rgb(255, 255, 255, 8);
}

void apply_widgets(ImVec4* c) {
    c[ImGuiCol_Text] = rgb(140, 140, 140);
    // weak_italic_text draws in this colour too.
    c[ImGuiCol_TextDisabled] = rgb(90, 90, 90);
    c[ImGuiCol_FrameBg] = rgb(32, 35, 48);
    c[ImGuiCol_FrameBgHovered] = rgb(45, 50, 65);
    c[ImGuiCol_FrameBgActive] = rgb(55, 65, 90);
    c[ImGuiCol_Button] = rgb(60, 60, 60);
    c[ImGuiCol_ButtonHovered] = rgb(70, 70, 70);
    c[ImGuiCol_ButtonActive] = rgb(55, 55, 55);
    c[ImGuiCol_Header] = rgb(60, 120, 255);
    // At alpha 110, about 43%, a hovered row looks fainter than a selected one, which takes the
    // opaque blue.
    c[ImGuiCol_HeaderHovered] = rgb(60, 120, 255, 110);
    c[ImGuiCol_HeaderActive] = rgb(60, 120, 255);
    c[ImGuiCol_TextSelectedBg] = rgb(60, 120, 255, 160);
    c[ImGuiCol_NavHighlight] = rgb(160, 210, 255);
    c[ImGuiCol_CheckMark] = rgb(160, 210, 255);
    c[ImGuiCol_SliderGrab] = rgb(60, 120, 255);
    c[ImGuiCol_SliderGrabActive] = rgb(160, 210, 255);
    c[ImGuiCol_ResizeGrip] = rgb(60, 60, 60);
    c[ImGuiCol_ResizeGripHovered] = rgb(120, 200, 255);
    c[ImGuiCol_ResizeGripActive] = rgb(120, 200, 255);
}

}  // namespace

void apply_theme(ImGuiStyle& style) {
    // Must come first: it writes the colour table and would undo the choices below.
    ImGui::StyleColorsDark(&style);
    apply_metrics(style);
    apply_surfaces(style.Colors);
    apply_widgets(style.Colors);
}

// The rectangles are filled across the window's own area too, so the list must be one drawn
// beneath the window.
void draw_window_shadow(ImDrawList& list, ImVec2 min, ImVec2 max) {
    // Offset (0, 4), blur 16, black at alpha 180: stacked rounded rectangles growing outwards
    // over half the blur width, each adding a slice of the alpha, approximate the falloff.
    constexpr float OFFSET_Y = 4.0f;
    constexpr float HALF_BLUR = 8.0f;
    constexpr int LAYERS = 8;
    constexpr int ALPHA = 180;
    const float rounding = ImGui::GetStyle().WindowRounding;
    for (int i = LAYERS; i >= 1; --i) {
        // With these constants layer i grows by i points, from 8 down to 1.
        const float grow = HALF_BLUR * static_cast<float>(i) / LAYERS;
        // Whole-number division gives each layer an alpha of 22.
        const ImU32 color = IM_COL32(0, 0, 0, ALPHA / LAYERS);
        // For a window from y 100 to 300, the largest layer runs from 96 to 312 and the smallest
        // from 103 to 305. Adding the growth to the radius keeps the corners concentric: 8 becomes
        // 16 on the outermost.
        list.AddRectFilled({min.x - grow, min.y + OFFSET_Y - grow},
                           {max.x + grow, max.y + OFFSET_Y + grow}, color, rounding + grow);
    }
}

}  // namespace tarvok::gui
