#pragma once

#include <imgui.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "shaping/font_chain.hpp"
#include "text/char_set.hpp"
#include "text/fonts.hpp"
#include "text/glyph_raster.hpp"

namespace tarvok::gui {

// What drawing shaped text in one style needs: the style's fonts as the shaper sees them, sized
// as the atlas bakes them, and for each glyph the shaper can pick the atlas character that draws
// it. A glyph a character maps to is drawn by that character's own atlas glyph; any other (a
// joined form, a ligature, a conjunct) by a glyph of its own, baked under a code point no text
// can hold (a UTF-16 surrogate, which decoding never yields).
struct StyleShaping {
    static constexpr ImWchar NO_INK = 0;  // a glyph without pixels: a space, a joiner
    std::shared_ptr<const FontChain> chain;
    std::unordered_map<std::uint64_t, ImWchar> drawn_as;  // by key(face, glyph)

    static std::uint64_t key(std::uint16_t face, std::uint32_t glyph) {
        return (std::uint64_t{face} << 32) | glyph;
    }
    // The character whose atlas glyph draws `glyph`, or nothing when the atlas has none for it.
    [[nodiscard]] const ImWchar* find(std::uint16_t face, std::uint32_t glyph) const {
        const auto it = drawn_as.find(key(face, glyph));
        return it == drawn_as.end() ? nullptr : &it->second;
    }
};

// The shaping side of an atlas build: between adding the fonts and building them (prepare), the
// chains of the styles that draw names and the glyphs of their own that shaping needs, reserved
// in the atlas; after the build (fill), those glyphs' pixels written in. Everything the shaper
// can make of the characters wanted is then in the atlas: the closure of the fonts'
// substitutions over those characters. The frame's thread only; the chains themselves are
// shared with any thread.
class ShapingFonts {
public:
    void prepare(ImFontAtlas& atlas, float scale, const FontPlan& plan, const CharSet& wanted);
    void fill(ImFontAtlas& atlas);

    // The shaping of the style `font` belongs to, or null for a style that draws no names.
    [[nodiscard]] const StyleShaping* style(const ImFont* font) const;

private:
    struct Pending {
        int rect = 0;
        GlyphBitmap bitmap;
    };
    struct Style {
        const ImFont* font = nullptr;
        StyleShaping shaping;
    };
    std::vector<Style> styles_;
    std::vector<Pending> pending_;
};

}  // namespace tarvok::gui
