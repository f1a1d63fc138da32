#pragma once

#include <imgui.h>

#include "widgets/widget_probe.hpp"

#include "widgets/keyboard_focus.hpp"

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

// A themed button the keyboard reaches as `stop`: true in the frame it was clicked, or activated
// with Space or Enter while it had the focus. A disabled one is passed over.
bool button(const char* label, FocusStop stop, KeyboardFocus& focus);

}  // namespace tarvok::gui
