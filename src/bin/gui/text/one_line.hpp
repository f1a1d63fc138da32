#pragma once

#include <string>
#include <string_view>

namespace tarvok::gui {

// A name or path drawn on one line shows each control character (C0 and DEL) as its symbol from
// the Control Pictures block, so that a line feed never starts a second line over the next row
// and no character of a name silently vanishes. Only what is drawn changes: the stored name,
// the export and everything compared stay the bytes on disk.

// U+2400 + c for c below 0x20, U+2421 for DEL; 0 for any other byte.
constexpr char32_t control_picture(unsigned char byte) {
    if (byte < 0x20) return 0x2400 + byte;
    return byte == 0x7F ? 0x2421 : 0;
}

bool has_control_characters(std::string_view text);

// `text` as drawn on one line. Text without control characters, nearly every name, is returned
// as it is, without a copy; otherwise the shown form is built in `buffer`.
std::string_view one_line(std::string_view text, std::string& buffer);

// The same for text already owned, which passes through untouched when it needs no symbol.
std::string one_line(std::string text);

}  // namespace tarvok::gui
