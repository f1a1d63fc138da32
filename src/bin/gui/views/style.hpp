#pragma once

#include <imgui.h>

#include "views/version.hpp"  // VERSION_LABEL, generated in the build tree

namespace tarvok::gui {

// RGB(120, 200, 255): version label, scanning path, location text, details section titles.
inline constexpr ImU32 ACCENT_COLOR = IM_COL32(120, 200, 255, 255);

}  // namespace tarvok::gui
