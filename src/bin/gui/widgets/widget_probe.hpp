#pragma once

#include <imgui.h>

#include <map>
#include <string>

#include "access/access_recorder.hpp"

namespace tarvok::gui {

// Where labelled widgets and regions were laid out in the latest frame. Tests and benchmarks,
// which have no eyes to aim the mouse with, point ImGui's io.UserData at one; the program leaves
// it null, and then recording costs one test of a pointer.
struct WidgetProbe {
    struct Rect {
        ImVec2 min;
        ImVec2 max;
        [[nodiscard]] ImVec2 centre() const { return {(min.x + max.x) / 2, (min.y + max.y) / 2}; }
    };
    std::map<std::string, Rect> rects;
    // Also record regions: panels, table rows, named tiles, text lines, floating windows. Off,
    // only labelled widgets are recorded, which costs a frame next to nothing.
    bool regions = false;
    // The frame's accessible tree, recorded while an assistive technology listens: the window
    // points it here for the frame (installing a probe of its own when none is), and the views
    // say what each widget is as they lay it out.
    AccessRecorder* access = nullptr;
};

// Records the last item, a labelled widget, under `label` when a probe is installed.
void probe_last_item(const char* label);

// Whether a probe records regions: a view that would have to build a label for one asks first.
bool probing_regions();

// When a probe records regions: the last item, the rectangle [min, max] or the current window,
// under `label`.
void probe_region_item(const char* label);
void probe_region(const std::string& label, ImVec2 min, ImVec2 max);
void probe_region_window(const char* label);

// The recorder of the frame's accessible tree while one records, else null.
AccessRecorder* access_recorder();

}  // namespace tarvok::gui
