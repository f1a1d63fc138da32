#pragma once

#include <imgui.h>

namespace tarvok::gui {

// Background of the docked panels (top bar, central region, bottom bar); floating windows use
// the style's WindowBg.
inline constexpr ImU32 PANEL_BACKGROUND = IM_COL32(15, 16, 22, 255);

// How a widget's frame and text look in one interaction state.
struct WidgetLook {
    ImU32 text;
    ImU32 outline;
    float outline_width;
};

inline constexpr WidgetLook INACTIVE_LOOK{IM_COL32(200, 200, 210, 255), 0, 0.0f};
inline constexpr WidgetLook HOVERED_LOOK{IM_COL32(255, 255, 255, 255), IM_COL32(120, 200, 255, 255),
                                         1.0f};
inline constexpr WidgetLook ACTIVE_LOOK = HOVERED_LOOK;

// The dark variant, installed whole over ImGui's dark style.
void apply_theme(ImGuiStyle& style);

// A soft drop shadow for a floating window covering [min, max], drawn into `list` (which must
// be drawn before the window).
void draw_window_shadow(ImDrawList& list, ImVec2 min, ImVec2 max);

}  // namespace tarvok::gui
