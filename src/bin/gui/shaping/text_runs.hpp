#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "shaping/font_chain.hpp"

namespace tarvok::gui {

// A stretch of text that one call of the shaper takes: one face, one script, one direction.
struct TextRun {
    std::uint32_t begin = 0;  // code points [begin, end) of the text, in reading order
    std::uint32_t end = 0;
    std::uint16_t face = 0;
    std::uint8_t level = 0;    // bidirectional level: odd runs right to left
    std::uint32_t script = 0;  // HarfBuzz's script tag
};

// What the shaper is given for a text: its code points, except that one no face draws is given
// as U+FFFD (which the text font draws as a box), or given not at all when it only modifies the
// one before it (a skin tone, say: the base shows alone rather than beside a box); then the
// runs, in reading order, covering every code point once.
struct ItemisedText {
    static constexpr char32_t LEFT_OUT = 0xFFFFFFFF;
    std::vector<char32_t> shaped;
    std::vector<TextRun> runs;
};

// Splits `text` wherever its face, script or level (`levels`, one per code point) changes. Each
// code point takes the first face of `chain` that draws it; a mark, joiner, variation selector
// or modifier stays with the face of the character it belongs to when that face draws it, and
// characters common to many scripts (spaces, digits, punctuation) take the script of the text
// around them.
ItemisedText itemise(std::span<const char32_t> text, std::span<const std::uint8_t> levels,
                     const FontChain& chain);

}  // namespace tarvok::gui
