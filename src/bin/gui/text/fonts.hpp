#pragma once

#include <imgui.h>

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "text/fallback_fonts.hpp"

namespace tarvok::gui {

// The text styles, in the order install_fonts adds them to the atlas.
enum class FontRole { Body = 0, Heading, Small, Monospace, Italic };
inline constexpr std::array<FontRole, 5> ALL_ROLES = {
    FontRole::Body, FontRole::Heading, FontRole::Small, FontRole::Monospace, FontRole::Italic};

// Which characters to bake and which installed fonts stand in for those the embedded ones lack.
struct FontPlan {
    const ImWchar* ranges = nullptr;  // null: Latin, Greek and Cyrillic
    std::vector<FallbackFace> fallbacks;
    float text_em_fraction = 0.0f;  // of the embedded text font; 0: fallbacks keep their size
};

// One font a style draws text with, at the size the atlas is given it, in the order the atlas
// prefers them (the icon font, which draws only the labels' icons, left out).
struct RoleFace {
    std::span<const unsigned char> bytes;
    std::shared_ptr<const void> keep;  // what holds `bytes`, for installed fonts
    int face_index = 0;
    float size_px = 0.0f;
};
std::vector<RoleFace> role_faces(FontRole role, float scale, const FontPlan& plan);

// Builds the atlas from the embedded fonts (text font with the icon font merged after it,
// monospace, italic), then the plan's fallbacks, rasterised at `scale` pixels per point.
void install_fonts(ImGuiIO& io, float scale = 1.0f, const FontPlan& plan = {});
// The same in two steps, so that glyphs of one's own join the atlas before it is built: the
// fonts added to io.Fonts, then built.
void add_fonts(ImGuiIO& io, float scale, const FontPlan& plan);
void build_fonts(ImGuiIO& io, float scale);

// The font of a style; the atlas's first font when the style is missing (a bare test context).
ImFont* font(FontRole role);

}  // namespace tarvok::gui
