#pragma once

#include <imgui.h>

#include <bitset>
#include <cstddef>
#include <string_view>
#include <vector>

namespace tarvok::gui {

// The characters of the Basic Multilingual Plane that some text on screen uses. ImGui draws only
// glyphs baked into its atlas, so the atlas is built from this set.
class CharSet {
public:
    static constexpr char32_t REPLACEMENT = 0xFFFD;

    // Adds every character of `utf8`, returning whether any was new. Characters beyond the BMP,
    // which this ImGui build cannot hold, count as U+FFFD, as ImGui itself draws them.
    bool add_text(std::string_view utf8);
    bool add(char32_t c);

    [[nodiscard]] bool contains(char32_t c) const { return c <= 0xFFFF && bits_.test(c); }
    [[nodiscard]] std::size_t count() const { return count_; }

    // The set as ImGui glyph ranges: pairs of first and last, zero terminated.
    [[nodiscard]] std::vector<ImWchar> glyph_ranges() const;

    // The characters of this set that `other` lacks.
    [[nodiscard]] CharSet minus(const CharSet& other) const;

    template <class Visit>
    void for_each(Visit&& visit) const {
        for (std::size_t c = 0; c <= 0xFFFF; ++c) {
            if (bits_.test(c)) visit(static_cast<char32_t>(c));
        }
    }

private:
    std::bitset<0x10000> bits_;
    std::size_t count_ = 0;
};

}  // namespace tarvok::gui
