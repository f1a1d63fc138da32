// The conversions between UTF-16 (Windows' names and command lines, not always well formed)
// and UTF-8, against a reference that decodes code point by code point.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/utf16.hpp"
#include "base/utf8.hpp"
#include "check.hpp"

namespace {

using tarvok::fuzz::check;

constexpr char32_t REPLACEMENT = 0xFFFD;

bool is_high(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The code points `wide` holds, each unpaired surrogate as U+FFFD.
std::u32string code_points(std::u16string_view wide) {
    std::u32string out;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        // The bounds test comes before the read of the next unit, so a high surrogate in last
        // place falls to the else branch and becomes U+FFFD.
        if (is_high(wide[i]) && i + 1 < wide.size() && is_low(wide[i + 1])) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            out += static_cast<char32_t>(0x10000 + ((wide[i] - 0xD800) << 10) +
                                         (wide[i + 1] - 0xDC00));
            // Steps over the low half, which would otherwise be read again as unpaired and add a
            // U+FFFD.
            ++i;
        } else {
            out += is_high(wide[i]) || is_low(wide[i]) ? REPLACEMENT : char32_t{wide[i]};
        }
    }
    return out;
}

// Expects points from code_points: no surrogates, and at most 0x10FFFF (from DBFF DFFF), so four
// bytes always suffice.
std::string encode_utf8(std::u32string_view points) {
    std::string out;
    for (const char32_t c : points) {
        const auto put = [&](char32_t byte) { out += static_cast<char>(byte); };
        if (c < 0x80) {
            put(c);
        } else if (c < 0x800) {
            // U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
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
    return out;
}

std::u16string encode_utf16(std::u32string_view points) {
    std::u16string out;
    for (const char32_t c : points) {
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            // Undoes the pairing in code_points: 0x1F600 less 0x10000 is 0xF600, whose top bits
            // 0x3D give D83D and low ten bits 0x200 give DE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = tarvok::fuzz::as_text(data, size);
    // The same bytes read as UTF-16 units, low byte first.
    std::u16string wide;
    // An odd last byte is left out, and an input of zero or one byte leaves `wide` empty.
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        wide += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    }

    const std::u32string points = code_points(wide);
    const std::string narrow = tarvok::utf16_to_utf8(wide);
    check(tarvok::is_valid_utf8(narrow), "UTF-16 becomes valid UTF-8", bytes);
    check(narrow == encode_utf8(points), "each code point, unpaired surrogates as U+FFFD", bytes);
    // Compared with the re-encoded points, not with `wide`: a lone D800 comes back as FFFD.
    check(tarvok::utf8_to_utf16(narrow) == encode_utf16(points),
          "back to UTF-16: the same units, unpaired surrogates replaced", bytes);

    // Here the raw input itself is taken as UTF-8, odd last byte included, so ill-formed sequences
    // reach utf8_to_utf16 too.
    const std::string lossy = tarvok::to_utf8_lossy(bytes);
    check(tarvok::utf16_to_utf8(tarvok::utf8_to_utf16(bytes)) == lossy,
          "UTF-8 to UTF-16 and back is the lossy conversion", bytes);
    return 0;
}
