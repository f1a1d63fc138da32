/*
 * Installs the colours and metrics of the interface into an ImGui style and paints the shadow
 * behind floating windows. The colours live in one table of slot and packed colour, written over
 * ImGui's dark style, so a slot missing from the table keeps its dark default. The shadow reads
 * its corner rounding from the current style and so follows the metrics set here.
 */
#include "widgets/theme.hpp"

namespace tarvok::gui {
namespace {

// apply_theme() unpacks the members by position, so their order matters.
struct ThemeColor {
    ImGuiCol slot;
    ImU32 color;
};

// Channels are packed by shifting without clamping: each must lie in 0 to 255, or it spills into
// its neighbour. Alpha defaults to opaque.
constexpr ImU32 rgb(int r, int g, int b, int a = 255) {
    return IM_COL32(r, g, b, a);
}

// Panels and floating windows, then widgets by state. Text is the labels' colour; buttons and
// the path field recolour their own text by state (see ScopedLook).
constexpr ThemeColor THEME_COLORS[] = {
    {ImGuiCol_WindowBg, rgb(20, 22, 30)},
    {ImGuiCol_ChildBg, PANEL_BACKGROUND},
    {ImGuiCol_PopupBg, rgb(20, 22, 30)},
    {ImGuiCol_Border, rgb(60, 60, 60)},
    {ImGuiCol_BorderShadow, rgb(0, 0, 0, 0)},
    {ImGuiCol_TitleBg, rgb(28, 30, 40)},
    {ImGuiCol_TitleBgActive, rgb(28, 30, 40)},
    {ImGuiCol_TitleBgCollapsed, rgb(28, 30, 40)},
    {ImGuiCol_MenuBarBg, rgb(28, 30, 40)},
    {ImGuiCol_ScrollbarBg, rgb(10, 10, 10)},
    {ImGuiCol_ScrollbarGrab, rgb(60, 60, 60)},
    {ImGuiCol_ScrollbarGrabHovered, rgb(70, 70, 70)},
    {ImGuiCol_ScrollbarGrabActive, rgb(55, 55, 55)},
    {ImGuiCol_Separator, rgb(45, 50, 65)},
    {ImGuiCol_SeparatorHovered, rgb(120, 200, 255)},
    {ImGuiCol_SeparatorActive, rgb(120, 200, 255)},
    {ImGuiCol_TableHeaderBg, rgb(28, 30, 40)},
    {ImGuiCol_TableBorderStrong, rgb(45, 50, 65)},
    {ImGuiCol_TableBorderLight, rgb(45, 50, 65)},
    {ImGuiCol_TableRowBg, rgb(0, 0, 0, 0)},
    {ImGuiCol_TableRowBgAlt, rgb(255, 255, 255, 8)},
    {ImGuiCol_Text, rgb(140, 140, 140)},
    {ImGuiCol_TextDisabled, rgb(90, 90, 90)},
    {ImGuiCol_FrameBg, rgb(32, 35, 48)},
    {ImGuiCol_FrameBgHovered, rgb(45, 50, 65)},
    {ImGuiCol_FrameBgActive, rgb(55, 65, 90)},
    {ImGuiCol_Button, rgb(60, 60, 60)},
    {ImGuiCol_ButtonHovered, rgb(70, 70, 70)},
    {ImGuiCol_ButtonActive, rgb(55, 55, 55)},
    {ImGuiCol_Header, rgb(60, 120, 255)},
    {ImGuiCol_HeaderHovered, rgb(60, 120, 255, 110)},
    {ImGuiCol_HeaderActive, rgb(60, 120, 255)},
    {ImGuiCol_TextSelectedBg, rgb(60, 120, 255, 160)},
    {ImGuiCol_NavHighlight, rgb(160, 210, 255)},
    {ImGuiCol_CheckMark, rgb(160, 210, 255)},
    {ImGuiCol_SliderGrab, rgb(60, 120, 255)},
    {ImGuiCol_SliderGrabActive, rgb(160, 210, 255)},
    {ImGuiCol_ResizeGrip, rgb(60, 60, 60)},
    {ImGuiCol_ResizeGripHovered, rgb(120, 200, 255)},
    {ImGuiCol_ResizeGripActive, rgb(120, 200, 255)},
};

// Sets sizes only. The zero frame border is what ScopedLook overrides for one widget at a time,
// with a width of 1 when hovered or pressed.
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

}  // namespace

void apply_theme(ImGuiStyle& style) {
    // Must come first, since it writes the whole colour array and would undo the table's entries.
    ImGui::StyleColorsDark(&style);
    apply_metrics(style);
    for (const auto& [slot, color] : THEME_COLORS) {
        style.Colors[slot] = ImGui::ColorConvertU32ToFloat4(color);
    }
}

void draw_window_shadow(ImDrawList& list, ImVec2 min, ImVec2 max) {
    // Offset (0, 4), blur 16, black at alpha 180: stacked rounded rectangles growing outwards
    // over half the blur width, each adding a slice of the alpha, approximate the falloff.
    constexpr float OFFSET_Y = 4.0f;
    constexpr float HALF_BLUR = 8.0f;
    constexpr int LAYERS = 8;
    constexpr int ALPHA = 180;
    const float rounding = ImGui::GetStyle().WindowRounding;
    // Goes from the widest layer to the narrowest. With 8 layers over 8 pixels, grow runs 8, 7,
    // down to 1.
    for (int i = LAYERS; i >= 1; --i) {
        const float grow = HALF_BLUR * static_cast<float>(i) / LAYERS;
        // Integer division gives 180 / 8 = 22 per layer. The outermost pixel is covered by one
        // layer and the middle by all eight, which makes the edge fade.
        const ImU32 color = IM_COL32(0, 0, 0, ALPHA / LAYERS);
        // The offset moves both edges down: the widest layer starts 4 pixels above the window and
        // ends 12 below it. Rounding grows with the layer to keep the corners concentric, 8 + 8 =
        // 16 for the widest.
        list.AddRectFilled({min.x - grow, min.y + OFFSET_Y - grow},
                           {max.x + grow, max.y + OFFSET_Y + grow}, color, rounding + grow);
    }
}

}  // namespace tarvok::gui
