/*
 * Gives each built-in font as a pointer and a byte count, worked out from two symbols that mark
 * its first byte and the one past its last. Nothing is copied, so an accessor returns the same
 * address on each call; add_role in fonts.cpp compares these addresses to avoid adding the text
 * font twice.
 */
#pragma once

#include <cstddef>

// Font files built into the program (see cmake/embed.cmake).
extern "C" {
extern const unsigned char tarvok_font_sans[];
extern const unsigned char tarvok_font_sans_end[];
extern const unsigned char tarvok_font_italic[];
extern const unsigned char tarvok_font_italic_end[];
extern const unsigned char tarvok_font_mono[];
extern const unsigned char tarvok_font_mono_end[];
extern const unsigned char tarvok_font_icons[];
extern const unsigned char tarvok_font_icons_end[];
}

namespace tarvok::gui {

struct EmbeddedFont {
    const unsigned char* data;
    std::size_t size;
};

// Both pointers must belong to the same font, or their difference is meaningless.
inline EmbeddedFont embedded_font(const unsigned char* begin, const unsigned char* end) {
    return {begin, static_cast<std::size_t>(end - begin)};
}

inline EmbeddedFont sans_font() {
    return embedded_font(tarvok_font_sans, tarvok_font_sans_end);
}
inline EmbeddedFont italic_font() {
    return embedded_font(tarvok_font_italic, tarvok_font_italic_end);
}
inline EmbeddedFont mono_font() {
    return embedded_font(tarvok_font_mono, tarvok_font_mono_end);
}
inline EmbeddedFont icon_font() {
    return embedded_font(tarvok_font_icons, tarvok_font_icons_end);
}

}  // namespace tarvok::gui
