#pragma once

#include <imgui.h>

#include <map>
#include <string>

namespace tarvok::gui {

// Where labelled widgets were laid out in the latest frame. Tests and benchmarks, which have no
// eyes to aim the mouse with, point ImGui's io.UserData at one; the window leaves it null.
struct WidgetProbe {
    struct Rect {
        ImVec2 min;
        ImVec2 max;
        [[nodiscard]] ImVec2 centre() const { return {(min.x + max.x) / 2, (min.y + max.y) / 2}; }
    };
    std::map<std::string, Rect> rects;
};

// Records the last item under `label` when a probe is installed.
void probe_last_item(const char* label);

// While alive, the text colour and outline follow the hover and press state ImGui last saw for
// the widget `label` in the current ID scope (ImGui colours text the same in every state).
class ScopedLook {
public:
    explicit ScopedLook(const char* label);
    ~ScopedLook();
    ScopedLook(const ScopedLook&) = delete;
    ScopedLook& operator=(const ScopedLook&) = delete;
};

// A themed button; true in the frame it was clicked.
bool button(const char* label);

}  // namespace tarvok::gui
