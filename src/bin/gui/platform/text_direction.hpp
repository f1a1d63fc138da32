#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tarvok::gui {

// One paragraph put in the order it is shown in, by the Unicode Bidirectional Algorithm: FriBidi
// on Linux, the system's Uniscribe on Windows (text_direction_<system>.cpp). Pure functions of
// the text, safe on any thread.

struct ParagraphOrder {
    // The paragraph's direction: that of its first strong character, outside any isolate (rules
    // P2 and P3); left to right when it has none.
    bool right_to_left = false;
    // Each code point's resolved level, in reading order: odd levels run right to left.
    std::vector<std::uint8_t> levels;
    // The code points from left to right on the line: the reading-order index of each.
    std::vector<std::uint32_t> visual;
};

ParagraphOrder order_paragraph(std::span<const char32_t> text);

}  // namespace tarvok::gui
