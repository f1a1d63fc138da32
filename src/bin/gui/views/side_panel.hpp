#pragma once

#include <imgui.h>

namespace tarvok::gui {

// Width limits of a side panel whose width the user drags.
struct PanelWidth {
    const char* id;
    float default_width;
    float min_width;
    float max_width;
};

// Width the user last dragged the panel to (its default before any drag), kept in the current
// window's state storage under the panel's id.
float panel_width(const PanelWidth& panel);

// A draggable edge `height` points tall; dragging it by dx changes the panel by
// `growth` * dx, clamped to the panel's range.
void panel_edge(const PanelWidth& panel, float height, float growth);

// Width of the draggable edge between two panels.
inline constexpr float PANEL_EDGE_WIDTH = 8.0f;

}  // namespace tarvok::gui
