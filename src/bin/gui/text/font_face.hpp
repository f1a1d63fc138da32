#pragma once

#include <cstddef>

#include "text/char_set.hpp"

namespace tarvok::gui {

// What FreeType reads from a font file's bytes in memory, on any system.

// The characters the font can draw.
CharSet font_coverage(const unsigned char* data, std::size_t size);

// The em square's share of the font's line height (ascender minus descender). ImGui sizes a
// font by its line height, so fonts with tall lines (Thai, Devanagari) come out with small
// letters beside the text font unless their size is corrected by this ratio; 0 if unreadable.
float em_fraction(const unsigned char* data, std::size_t size, int face_index);

}  // namespace tarvok::gui
