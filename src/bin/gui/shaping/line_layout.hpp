#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "shaping/font_chain.hpp"

// HarfBuzz's glyph buffer, one per shaper.
struct hb_buffer_t;

namespace tarvok::gui {

// A glyph placed on a line, in 1/64 pixel from the line's left end and its baseline.
struct PlacedGlyph {
    std::uint32_t glyph = 0;    // in its face
    std::uint16_t face = 0;     // of the chain it was shaped with
    std::int32_t x = 0;         // the glyph's origin, rightwards
    std::int32_t y = 0;         // upwards, as fonts measure
    std::int32_t advance = 0;   // how far it moves the pen on
    std::uint32_t cluster = 0;  // the code point its cluster starts at
    bool operator==(const PlacedGlyph&) const = default;
};

// A text laid out on one line as it is drawn.
struct LineLayout {
    std::vector<PlacedGlyph> glyphs;  // from left to right
    std::int32_t advance = 0;         // the line's width, in 1/64 pixel
    // Where each cluster starts, in reading order: ascending code point indices from 0, a
    // cluster running to the next one's start. A cluster is a grapheme (a base with its marks,
    // an emoji sequence) or several joined into one glyph; text is cut only between clusters.
    std::vector<std::uint32_t> clusters;
    // Whether every code point became its own face's glyph for it, one after another from left
    // to right, moved by nothing but the advances: such text draws as it would glyph by glyph.
    bool plain = true;
};

// Lays text out: the Unicode Bidirectional Algorithm orders it (platform/text_direction.hpp),
// the runs of one face, script and direction (itemise) are shaped by HarfBuzz and put side by
// side in that order. A shaper holds a buffer of its own: one per thread, reused from call to
// call; the chain may be shared.
class LineShaper {
public:
    LineShaper();
    ~LineShaper();
    LineShaper(const LineShaper&) = delete;
    LineShaper& operator=(const LineShaper&) = delete;

    // `text` as one paragraph, its direction that of its first strong character.
    LineLayout lay_out(std::span<const char32_t> text, const FontChain& chain);

    // A path: each component between `separators` (with the spaces next to them, as in " / ")
    // a paragraph of its own, the components and separators from left to right in the path's
    // order.
    LineLayout lay_out_path(std::span<const char32_t> text, const FontChain& chain,
                            std::u32string_view separators);

private:
    hb_buffer_t* buffer_ = nullptr;
};

}  // namespace tarvok::gui
