/*
 * Collects the characters some text needs as a bit set over 16-bit code points, and turns the set
 * into the range list ImGui builds fonts from. Both adding methods report whether the set grew.
 */
#include "char_set.hpp"

#include <cstdint>

namespace tarvok::gui {

bool CharSet::add(char32_t c) {
    // The set ends at 0xFFFF, so every higher code point counts as one and the same replacement
    // character.
    if (c > 0xFFFF) c = REPLACEMENT;
    if (bits_.test(c)) return false;
    bits_.set(c);
    ++count_;
    return true;
}

bool CharSet::add_text(std::string_view utf8) {
    bool grew = false;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<std::uint8_t>(utf8[i]);
        if (lead < 0x80) {
            grew |= add(lead);
            ++i;
            continue;
        }
        // Text here is already well-formed UTF-8 (names are converted when scanned); anything
        // else still decodes to U+FFFD without reading past the end.
        std::size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // The lead byte gives its low bits, each later byte six more: E2 82 AC starts as 2,
        // becomes 0x82, then 0x20AC.
        char32_t c = len == 4 ? lead & 0x07u : len == 3 ? lead & 0x0Fu : lead & 0x1Fu;
        if (len == 1 || i + len > utf8.size()) {
            grew |= add(REPLACEMENT);
            ++i;
            continue;
        }
        for (std::size_t k = 1; k < len; ++k) {
            c = (c << 6) | (static_cast<std::uint8_t>(utf8[i + k]) & 0x3Fu);
        }
        grew |= add(c);
        i += len;
    }
    return grew;
}

std::vector<ImWchar> CharSet::glyph_ranges() const {
    std::vector<ImWchar> ranges;
    std::size_t c = 1;  // code point 0 ends ImGui's range lists
    while (c <= 0xFFFF) {
        if (!bits_.test(c)) {
            ++c;
            continue;
        }
        // Neighbours join into one inclusive pair: 0x41, 0x42, 0x43 and 0x50 give 0x41, 0x43,
        // 0x50, 0x50, 0.
        const std::size_t first = c;
        while (c + 1 <= 0xFFFF && bits_.test(c + 1)) ++c;
        ranges.push_back(static_cast<ImWchar>(first));
        ranges.push_back(static_cast<ImWchar>(c));
        ++c;
    }
    ranges.push_back(0);
    return ranges;
}

CharSet CharSet::minus(const CharSet& other) const {
    CharSet out;
    out.bits_ = bits_ & ~other.bits_;
    out.count_ = out.bits_.count();
    return out;
}

}  // namespace tarvok::gui
