#pragma once

#include <imgui.h>

#include <optional>
#include <string_view>

#include "tree/file_node.hpp"

namespace tarvok::gui {

// Widths of tree view cell texts, equal to what ImGui::CalcTextSize gives for them, without
// building the texts: a directory of a million names is measured in one pass. Advances are
// added in the same order and the sum is rounded the same way; control characters count as the
// pictures they are drawn as, and text whose decoding could differ (malformed or non-BMP UTF-8)
// is handed to ImGui itself.
class CellWidth {
public:
    // Measures with the current ImGui font at the current font size.
    CellWidth();

    // Width of name_cell_text(entry).
    [[nodiscard]] float name_cell(const FileNode& entry) const;

    // Width of `text`, which must not contain a NUL byte.
    [[nodiscard]] float text(std::string_view text) const;

    // Widest name_cell_text and format_size text over `children`.
    [[nodiscard]] float widest_name_cell(const ChildList& children) const;
    [[nodiscard]] float widest_size_cell(const ChildList& children) const;

private:
    class Bound;
    // Adds the advances of up to `limit` code points of `text` to `width`; returns the bytes
    // consumed, or npos if `text` holds anything the fast path does not decode.
    std::size_t add(std::string_view text, std::size_t limit, float& width) const;
    // Width of name_cell_text(entry) when the fast path can measure it.
    [[nodiscard]] std::optional<float> fast_name_cell(const FileNode& entry) const;
    [[nodiscard]] float advance(unsigned code_point) const;
    [[nodiscard]] bool digits_alike() const;
    // Advance of the font's widest glyph, the fallback glyph included.
    [[nodiscard]] float widest_glyph() const;

    const ImFont* font_;
    float scale_;
};

}  // namespace tarvok::gui
