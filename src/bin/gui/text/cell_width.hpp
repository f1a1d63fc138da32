#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "shaping/line_layout.hpp"
#include "text/glyph_advances.hpp"
#include "tree/file_node.hpp"

namespace tarvok::gui {

// Widths of tree view cell texts, equal to what ImGui::CalcTextSize gives for them, without
// building the texts: a directory of a million names is measured in one pass. Advances are
// added in the same order and the sum is rounded the same way; control characters count as the
// pictures they are drawn as, and text whose decoding is not the fast path's own (malformed or
// non-BMP UTF-8) is measured as ImGui measures it. A name the window draws shaped (its
// advances' chain lays it out otherwise than glyph by glyph) is measured by its shaped advance,
// with the shaper the caller gives. Measures with the advances it is given, so that it runs on
// any thread those can be read on.
class CellWidth {
public:
    explicit CellWidth(GlyphAdvances advances);
    // With the current ImGui font at the current font size. Frame's thread only.
    CellWidth() : CellWidth(GlyphAdvances::current()) {}

    // Width of the Name cell of `entry` as drawn: name_cell_text(entry), or its prefix and the
    // shown_name shaped.
    [[nodiscard]] float name_cell(const FileNode& entry, LineShaper& shaper) const;
    // The same with a shaper of its own.
    [[nodiscard]] float name_cell(const FileNode& entry) const;

    // Width of `text`, which must not contain a NUL byte.
    [[nodiscard]] float text(std::string_view text) const;

    // Widest format_size text over `children`.
    [[nodiscard]] float widest_size_cell(const ChildList& children) const;

    // Keeps the widest name cell among the entries it is shown, measuring only those that bounds
    // cannot show to be no wider than the widest so far. Made once, shared by threads that each
    // keep a widest of their own.
    class WidestName {
    public:
        explicit WidestName(const CellWidth& width);
        // The wider of `widest` and the name cell of `entry`.
        [[nodiscard]] float with(const FileNode& entry, float widest, LineShaper& shaper) const;

    private:
        [[nodiscard]] bool at_most(const FileNode& entry, float widest) const;

        const CellWidth& width_;
        float widest_glyph_ = 0.0f;
        float ellipsis_ = 0.0f;
        std::array<std::uint32_t, 256> up_{};
        std::array<float, 2> prefix_{};
    };

private:
    // Adds the advances of up to `limit` code points of `text` to `width`; returns the bytes
    // consumed, or npos if `text` holds anything the fast path does not decode.
    std::size_t add(std::string_view text, std::size_t limit, float& width) const;
    // Width of name_cell_text(entry) when the fast path can measure it.
    [[nodiscard]] std::optional<float> fast_name_cell(const FileNode& entry) const;
    // Width of name_cell_text(entry), glyph by glyph.
    [[nodiscard]] float unshaped_name_cell(const FileNode& entry) const;
    [[nodiscard]] bool digits_alike() const;

    GlyphAdvances advances_;
};

}  // namespace tarvok::gui
