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

// Whether the user has dragged the panel's edge since the program started.
bool panel_dragged(const PanelWidth& panel);

// A draggable edge `height` points tall beside a panel shown `shown` points wide; dragging it by
// dx changes the panel by `growth` * dx, within the panel's range and no wider than `room`.
void panel_edge(const PanelWidth& panel, float shown, float height, float growth, float room);

// Width of the draggable edge between two panels.
inline constexpr float PANEL_EDGE_WIDTH = 8.0f;

// The details panel between the side panels keeps this much, as the treemap does, while the
// window has room for it.
inline constexpr float DETAILS_MIN_WIDTH = 96.0f;

// How `room` points are shared out: the left panel first, then the right one, the details
// panel between them getting the rest. No panel reaches past the room. Where the details lack
// `centre_content`, what their content needs, and then the left panel `left_content`, what its
// content needs, the right panel gives way, down to `right_floor` (its width, when it is to keep
// it); the left panel then grows towards its content, within its range, taking only what the
// details have beyond their need (and their minimum).
struct PanelWidths {
    float left;
    float right;
    float centre;
    float right_room;  // the most the right panel may be dragged to
};
PanelWidths share_width(float room, const PanelWidth& left, float left_wanted, float left_content,
                        const PanelWidth& right, float right_wanted, float right_floor,
                        float centre_content);

}  // namespace tarvok::gui
