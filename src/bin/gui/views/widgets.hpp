#pragma once

#include <imgui.h>

#include "text/widget_probe.hpp"

namespace tarvok::gui {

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
