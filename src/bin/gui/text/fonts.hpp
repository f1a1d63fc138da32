#pragma once

#include <imgui.h>

#include <vector>

#include "text/fallback_fonts.hpp"

namespace tarvok::gui {

// The text styles, in the order install_fonts adds them to the atlas.
enum class FontRole { Body = 0, Heading, Small, Monospace, Italic };

// Which characters to bake and which installed fonts stand in for those the embedded ones lack.
struct FontPlan {
    const ImWchar* ranges = nullptr;  // null: Latin, Greek and Cyrillic
    std::vector<FallbackFace> fallbacks;
    float text_em_fraction = 0.0f;  // of the embedded text font; 0: fallbacks keep their size
};

// Builds the atlas from the embedded fonts (text font with the icon font merged after it,
// monospace, italic), then the plan's fallbacks, rasterised at `scale` pixels per point.
void install_fonts(ImGuiIO& io, float scale = 1.0f, const FontPlan& plan = {});

// The font of a style; the atlas's first font when the style is missing (a bare test context).
ImFont* font(FontRole role);

}  // namespace tarvok::gui
