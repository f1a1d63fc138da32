#pragma once

// What the latest rendered frame put on screen, read back from ImGui's draw data: the corners
// of every triangle drawn in a colour. Text, fills and outlines all end up as such triangles,
// so a test can tell which colour a region was painted in without a renderer.

#include <imgui.h>
#include <toolkit_internals.hpp>

#include <vector>

#include "widgets/widget_probe.hpp"

namespace drawn {

// Vertices of every draw list of the latest frame in `color`.
inline std::vector<ImVec2> points_in(ImU32 color) {
    std::vector<ImVec2> out;
    const ImDrawData* data = ImGui::GetDrawData();
    if (data == nullptr) return out;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        for (const ImDrawVert& v : list->VtxBuffer) {
            if (v.col == color) out.push_back(v.pos);
        }
    }
    return out;
}

inline bool inside(ImVec2 p, const tarvok::gui::WidgetProbe::Rect& r, float slack = 0.0f) {
    return p.x >= r.min.x - slack && p.x <= r.max.x + slack && p.y >= r.min.y - slack &&
           p.y <= r.max.y + slack;
}

// How many vertices of `color` lie inside `r`.
inline int count_in(ImU32 color, const tarvok::gui::WidgetProbe::Rect& r, float slack = 0.0f) {
    int n = 0;
    for (const ImVec2& p : points_in(color)) n += inside(p, r, slack) ? 1 : 0;
    return n;
}

}  // namespace drawn
