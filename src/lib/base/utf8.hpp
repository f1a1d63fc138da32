#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvok {

// `bytes` as UTF-8 text: each ill-formed sequence (a maximal invalid subpart, as the Unicode
// standard recommends) becomes one U+FFFD.
std::string to_utf8_lossy(std::string_view bytes);

// Whether `bytes` is already well-formed UTF-8 (the common case, which needs no copy).
bool is_valid_utf8(std::string_view bytes);

// Stepping through text one code point at a time. Made for well-formed text (names and paths are
// made so when they are read, and the toolkit gives well-formed text), it still never reads past
// the text: an ill-formed sequence reads as one U+FFFD, as to_utf8_lossy replaces it.

// The code point at `at` (before the end), which moves past it. Inline for ASCII: text is
// measured a code point at a time.
char32_t next_code_point_beyond_ascii(std::string_view text, std::size_t& at);
inline char32_t next_code_point(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    return next_code_point_beyond_ascii(text, at);
}
// Where the code point that ends at `at` (after the start) begins.
std::size_t previous_code_point(std::string_view text, std::size_t at);
std::size_t count_code_points(std::string_view text);
// The length in bytes of the first `count` code points, or of the whole text when it has fewer.
std::size_t code_point_prefix(std::string_view text, std::size_t count);

}  // namespace tarvok
