/*
 * Collects wanted characters in one growing set and bakes them into the font atlas on request. The
 * constructor seeds the set, both note overloads add to it and raise the pending flag, and rebuild
 * turns it into ranges and fallbacks. A rebuild clears the flag but keeps the set.
 */
#include "text/glyph_atlas.hpp"

#include "text/embedded_fonts.hpp"
#include "text/fonts.hpp"

namespace tarvok::gui {
namespace {

// What the path field and every label need before any name is known.
constexpr char32_t ASCII_FIRST = 0x20;
constexpr char32_t ASCII_LAST = 0x7E;
constexpr char32_t LATIN1_FIRST = 0xA0;
constexpr char32_t LATIN1_LAST = 0xFF;

}  // namespace

void GlyphAtlas::note(std::string_view text) {
    // The right side of |= runs even when a rebuild is already pending, so no character is lost.
    if (!printable_ascii(text)) pending_ |= wanted_.add_text(text);
}

void GlyphAtlas::note(const CharSet& characters) {
    characters.for_each([&](char32_t c) { pending_ |= wanted_.add(c); });
}

GlyphAtlas::GlyphAtlas() {
    const EmbeddedFont sans = sans_font();
    sans_coverage_ = font_coverage(sans.data, sans.size);
    sans_em_fraction_ = em_fraction(sans.data, sans.size, 0);
    for (char32_t c = ASCII_FIRST; c <= ASCII_LAST; ++c) wanted_.add(c);
    for (char32_t c = LATIN1_FIRST; c <= LATIN1_LAST; ++c) wanted_.add(c);
    wanted_.add(0x2026);  // the ellipsis of shortened names
    wanted_.add(CharSet::REPLACEMENT);
}

void GlyphAtlas::rebuild(ImGuiIO& io, float scale) {
    ranges_ = wanted_.glyph_ranges();
    FontPlan plan;
    plan.ranges = ranges_.data();
    plan.fallbacks = fallbacks_.resolve(wanted_.minus(sans_coverage_));
    plan.text_em_fraction = sans_em_fraction_;
    add_fonts(io, scale, plan);
    // Shaping is prepared after the fonts are added but before the build, and filled once the
    // atlas exists.
    shaping_.prepare(*io.Fonts, scale, plan, wanted_);
    build_fonts(io, scale);
    shaping_.fill(*io.Fonts);
    shaped_.clear();
    shaped_.attach();
    pending_ = false;
    built_scale_ = scale;
    ++rebuilds_;
}

}  // namespace tarvok::gui
