#pragma once

#include <imgui.h>

#include <cstddef>
#include <string_view>
#include <vector>

#include "text/shaped_text.hpp"

namespace tarvok::gui {

// One row of wrapped text: the bytes [begin, end) of the text, drawn from the row's left edge.
struct WrappedRow {
    std::size_t begin = 0;
    std::size_t end = 0;
    float width = 0.0f;
    bool operator==(const WrappedRow&) const = default;
};

// The rows ImGui's own wrapped-text drawing puts `text` on: breaks where it breaks, skips the
// blanks it skips and keeps its handling of line feeds, so that each row drawn on its own puts
// every glyph where drawing the whole text would.
std::vector<WrappedRow> wrap_rows(const ImFont& font, float size, std::string_view text,
                                  float wrap_width);

// The rows `text` is drawn on at `wrap_width`, ordered as `kind` says: wrap_rows' for text the
// toolkit draws itself; for a line drawn shaped, the same rules (a row ends before the blanks
// after its last word that fits, or, for a word wider than the row, at the last cluster that
// fits) measured with its shaped clusters, each row then drawn shaped on its own. Text with a
// line feed is the toolkit's.
std::vector<WrappedRow> text_rows(const ImFont& font, float size, std::string_view text,
                                  float wrap_width, TextKind kind = TextKind::Paragraph);

// The size of the wrapped text those rows came from: the height ImGui::CalcTextSize gives it,
// the width to within the point ImGui may round up.
ImVec2 wrapped_size(const std::vector<WrappedRow>& rows, float size);

// Like ImGui::TextUnformatted with the current font, text colour and text wrap position (see
// ImGui::PushTextWrapPos), but only the rows inside the
// window's clip rectangle are drawn. ImGui puts every glyph of wrapped text into the draw list,
// seen or not, and a path thousands of characters long would add tens of thousands of vertices to
// each frame, past what 16-bit indices can address. Each row is drawn as its script writes it
// (add_line), ordered as `kind` says.
void wrapped_text(std::string_view text, TextKind kind = TextKind::Paragraph);

// The same, for rows already laid out with the current font.
void draw_wrapped_rows(std::string_view text, const std::vector<WrappedRow>& rows,
                       TextKind kind = TextKind::Paragraph);

// Only the glyphs of those rows, the first row's top left at `pos`, for an item that lays
// itself out.
void paint_wrapped_rows(std::string_view text, const std::vector<WrappedRow>& rows, ImVec2 pos,
                        TextKind kind = TextKind::Paragraph);

}  // namespace tarvok::gui
