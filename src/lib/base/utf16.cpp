/*
 * Converts UTF-16 to UTF-8 and back, one code point at a time. The two conversions to UTF-8 join
 * surrogate pairs, turn a surrogate without its partner into U+FFFD and encode through
 * append_utf8. The way back first repairs its input with to_utf8_lossy, so its loop meets
 * well-formed sequences alone.
 */
#include "base/utf16.hpp"

#include <cstdint>

#include "base/utf8.hpp"

namespace tarvok {
namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

bool is_high_surrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool is_low_surrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Expects a code point up to 0x10FFFF that is no surrogate; callers replace those first. U+20AC
// takes the three-byte branch: E0|2, 80|02, 80|2C, giving E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
    const auto put = [&out](std::uint32_t byte) { out.push_back(static_cast<char>(byte)); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

}  // namespace

void append_utf16le_as_utf8(std::string& out, const unsigned char* bytes, std::size_t units) {
    const auto unit_at = [bytes](std::size_t i) {
        // Put together from single bytes, so the host's own byte order does not matter.
        return static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    };
    std::size_t i = 0;
    // Most names are ASCII: those bytes go through without decoding.
    while (i < units && bytes[2 * i + 1] == 0 && bytes[2 * i] < 0x80) {
        out.push_back(static_cast<char>(bytes[2 * i]));
        ++i;
    }
    for (; i < units; ++i) {
        const char16_t unit = unit_at(i);
        // The bound is tested before the next unit is read, so a high surrogate at the very end
        // counts as unpaired.
        if (is_high_surrogate(unit) && i + 1 < units && is_low_surrogate(unit_at(i + 1))) {
            const char32_t high = unit - 0xD800u;
            // The increment consumes the low half too. D83D DE00 gives high 0x3D and low 0x200,
            // hence 0x10000 + 0xF600 = U+1F600.
            const char32_t low = unit_at(++i) - 0xDC00u;
            append_utf8(out, 0x10000 + ((high << 10) | low));
        } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
            append_utf8(out, REPLACEMENT);
        } else {
            append_utf8(out, unit);
        }
    }
}

std::string utf16_to_utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (is_high_surrogate(unit) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
            const char32_t high = unit - 0xD800u;
            const char32_t low = text[++i] - 0xDC00u;
            append_utf8(out, 0x10000 + ((high << 10) | low));
        } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
            append_utf8(out, REPLACEMENT);
        } else {
            append_utf8(out, unit);
        }
    }
    return out;
}

std::u16string utf8_to_utf16(std::string_view text) {
    const std::string valid = to_utf8_lossy(text);
    std::u16string out;
    // Enough for any text: no sequence gives more units than it has bytes, four bytes giving two.
    out.reserve(valid.size());
    for (std::size_t i = 0; i < valid.size();) {
        // Moves i past the sequence, which is why the loop header has no step.
        const char32_t c = next_code_point(valid, i);
        if (c < 0x10000) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            // U+1F600 less 0x10000 is 0xF600: its top bits 0x3D give D83D, its low ten bits 0x200
            // give DE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    return out;
}

}  // namespace tarvok
