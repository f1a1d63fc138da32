#pragma once

#include <imgui.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tarvok::gui {

// The characters that some text on screen uses, any Unicode code point. ImGui draws only glyphs
// baked into its atlas, so the atlas is built from this set.
//
// Stored as pages of 256 code points, allocated when a page gets its first character: names use
// a few blocks of the 1,114,112 code points, so a set costs a directory of two bytes per page up
// to its highest character plus 32 bytes per block in use.
class CharSet {
public:
    static constexpr char32_t REPLACEMENT = 0xFFFD;
    static constexpr char32_t LAST = 0x10FFFF;

    // Adds every character of `utf8` as ImGui decodes it (an invalid sequence is U+FFFD),
    // returning whether any was new.
    bool add_text(std::string_view utf8);
    // Adds one code point; anything beyond LAST counts as U+FFFD.
    bool add(char32_t c);

    [[nodiscard]] bool contains(char32_t c) const {
        const Page* page = page_of(c);
        return page != nullptr && ((*page)[word_of(c)] & bit_of(c)) != 0;
    }
    [[nodiscard]] std::size_t count() const { return count_; }

    // The set as ImGui glyph ranges: pairs of first and last, zero terminated.
    [[nodiscard]] std::vector<ImWchar> glyph_ranges() const;

    // The characters of this set that `other` lacks.
    [[nodiscard]] CharSet minus(const CharSet& other) const;

    // Visits every character in ascending order.
    template <class Visit>
    void for_each(Visit&& visit) const {
        for (std::size_t p = 0; p < slot_of_page_.size(); ++p) {
            if (slot_of_page_[p] == 0) continue;
            const Page& page = pages_[slot_of_page_[p] - 1u];
            for (std::size_t w = 0; w < WORDS; ++w) {
                for (std::uint64_t bits = page[w]; bits != 0; bits &= bits - 1) {
                    const auto bit = static_cast<std::size_t>(std::countr_zero(bits));
                    visit(static_cast<char32_t>((p << PAGE_SHIFT) | (w << 6) | bit));
                }
            }
        }
    }

private:
    static constexpr unsigned PAGE_SHIFT = 8;
    static constexpr std::size_t WORDS = (std::size_t{1} << PAGE_SHIFT) / 64;
    using Page = std::array<std::uint64_t, WORDS>;

    static std::size_t word_of(char32_t c) { return (c >> 6) & (WORDS - 1); }
    static std::uint64_t bit_of(char32_t c) { return std::uint64_t{1} << (c & 63); }
    [[nodiscard]] const Page* page_of(char32_t c) const {
        const std::size_t p = c >> PAGE_SHIFT;
        return p < slot_of_page_.size() && slot_of_page_[p] != 0 ? &pages_[slot_of_page_[p] - 1u]
                                                                 : nullptr;
    }

    // Page number -> 1 + its position in pages_, or 0 while the page is empty.
    std::vector<std::uint16_t> slot_of_page_;
    std::vector<Page> pages_;
    std::size_t count_ = 0;
};

// Whether `text` is made of printable ASCII (U+0020 to U+007E) alone, as nearly every name is.
inline bool printable_ascii(std::string_view text) {
    bool outside = false;
    for (const char c : text) {
        outside |=
            static_cast<unsigned char>(static_cast<unsigned char>(c) - 0x20u) > 0x7Eu - 0x20u;
    }
    return !outside;
}

// Whether `text` is written in Latin, Greek or Cyrillic letters alone, without combining marks:
// scripts whose letters never join, reorder or change form, so that the window draws and
// measures such text glyph by glyph, as it draws printable ASCII, without shaping it. Control
// characters and invalid bytes count as outside it.
bool drawn_glyph_by_glyph(std::string_view text);

}  // namespace tarvok::gui
