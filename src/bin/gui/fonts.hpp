#pragma once

#include <imgui.h>

namespace tarvok::gui {

// The text styles, in the order install_fonts adds them to the atlas.
enum class FontRole { Body = 0, Heading, Small, Monospace, Italic };

// Adds the embedded fonts (text font with the icon font merged after it, monospace, italic) at
// the given pixel scale and builds the atlas.
void install_fonts(ImGuiIO& io, float scale = 1.0f);

// The font of a style; the atlas's first font when the style is missing (a bare test context).
ImFont* font(FontRole role);

}  // namespace tarvok::gui
