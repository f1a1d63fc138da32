#pragma once

#include <imgui.h>

namespace tarvok::gui {

// RGB(120, 200, 255): version label, scanning path, location text, details section titles.
inline constexpr ImU32 ACCENT_COLOR = IM_COL32(120, 200, 255, 255);

inline constexpr const char* VERSION_LABEL = "v0.25.0 [PRO]";

}  // namespace tarvok::gui
