#include "text/char_set.hpp"

#include <imgui_internal.h>

namespace tarvok::gui {

bool CharSet::add(char32_t c) {
    if (c > 0xFFFF) c = REPLACEMENT;
    if (bits_.test(c)) return false;
    bits_.set(c);
    ++count_;
    return true;
}

bool CharSet::add_text(std::string_view utf8) {
    bool grew = false;
    const char* const end = utf8.data() + utf8.size();
    for (const char* at = utf8.data(); at < end;) {
        if (static_cast<unsigned char>(*at) < 0x80) {
            grew |= add(static_cast<unsigned char>(*at++));
            continue;
        }
        // ImGui's own decoder, so that the set holds exactly the characters ImGui will draw.
        unsigned int c = 0;
        at += ImTextCharFromUtf8(&c, at, end);
        grew |= add(c);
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
