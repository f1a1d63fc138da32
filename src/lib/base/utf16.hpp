#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvok {

// Windows names and command lines are UTF-16 that need not be well formed; the program's text
// is UTF-8. Both directions are lossy in the same way as to_utf8_lossy: an unpaired surrogate
// (or an ill-formed UTF-8 sequence) becomes one U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);
std::u16string utf8_to_utf16(std::string_view text);

// Appends the `units` UTF-16 code units stored little-endian at `bytes`, on any alignment (as
// NTFS keeps names on disk), to `out` as UTF-8, by the same rule.
void append_utf16le_as_utf8(std::string& out, const unsigned char* bytes, std::size_t units);

}  // namespace tarvok
