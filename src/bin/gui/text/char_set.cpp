/*
 * Keeps a set of characters as pages of bits, each allotted once a character falls in it.
 * slot_of_page_ gives a page's place in pages_ plus one, with 0 for a page not held, and count_
 * follows the bits set; add() and minus() keep the three in step. add_text() feeds add() from
 * UTF-8, and glyph_ranges() lists the result for ImGui. drawn_glyph_by_glyph() uses no set and
 * judges a text by its code points alone.
 */
#include "text/char_set.hpp"

#include <toolkit_internals.hpp>

#include "base/utf8.hpp"

namespace tarvok::gui {

bool CharSet::add(char32_t c) {
    // Bounds the page table, and makes all characters past LAST count as one.
    if (c > LAST) c = REPLACEMENT;
    const std::size_t p = c >> PAGE_SHIFT;
    if (p >= slot_of_page_.size()) slot_of_page_.resize(p + 1, 0);
    if (slot_of_page_[p] == 0) {
        pages_.push_back({});
        slot_of_page_[p] = static_cast<std::uint16_t>(pages_.size());
    }
    std::uint64_t& word = pages_[slot_of_page_[p] - 1u][word_of(c)];
    if ((word & bit_of(c)) != 0) return false;
    word |= bit_of(c);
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
    // Code point 0 ends ImGui's range lists, so it is never part of one.
    for_each([&](char32_t c) {
        if (c == 0) return;
        // Ranges are inclusive pairs, so back() is the last one's end. Visiting 0x41, 0x42, 0x43
        // and 0x45 gives 0x41, 0x43, 0x45, 0x45, 0.
        if (!ranges.empty() && ranges.back() + 1 == c) {
            ranges.back() = static_cast<ImWchar>(c);
        } else {
            ranges.push_back(static_cast<ImWchar>(c));
            ranges.push_back(static_cast<ImWchar>(c));
        }
    });
    ranges.push_back(0);
    return ranges;
}

bool drawn_glyph_by_glyph(std::string_view text) {
    if (printable_ascii(text)) return true;  // nearly every name, at a look at each byte
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            ++at;
            continue;
        }
        const char32_t c = next_code_point(text, at);
        // The gaps leave out combining marks, 0x300 to 0x36F and 0x483 to 0x489: 0xE9 passes, but
        // "e" followed by 0x301 does not.
        const bool letters = (c >= 0xA0 && c < 0x300) ||   // Latin-1, Latin Extended, IPA
                             (c >= 0x370 && c < 0x483) ||  // Greek, Cyrillic
                             (c >= 0x48A && c < 0x530);    // Cyrillic, supplement
        if (!letters) return false;
    }
    return true;
}

CharSet CharSet::minus(const CharSet& other) const {
    CharSet out;
    for (std::size_t p = 0; p < slot_of_page_.size(); ++p) {
        if (slot_of_page_[p] == 0) continue;
        Page left = pages_[slot_of_page_[p] - 1u];
        const Page* taken = other.page_of(static_cast<char32_t>(p << PAGE_SHIFT));
        std::size_t count = 0;
        for (std::size_t w = 0; w < WORDS; ++w) {
            if (taken != nullptr) left[w] &= ~(*taken)[w];
            count += static_cast<std::size_t>(std::popcount(left[w]));
        }
        // A page left empty gets no slot. As p only rises, the resize below never cuts off an
        // earlier entry.
        if (count == 0) continue;
        out.slot_of_page_.resize(p + 1, 0);
        out.pages_.push_back(left);
        out.slot_of_page_[p] = static_cast<std::uint16_t>(out.pages_.size());
        out.count_ += count;
    }
    return out;
}

}  // namespace tarvok::gui
