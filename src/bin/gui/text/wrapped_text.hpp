#pragma once

#include <imgui.h>

#include <cstddef>
#include <string_view>
#include <vector>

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

// The size of the wrapped text those rows came from: the height ImGui::CalcTextSize gives it,
// the width to within the point ImGui may round up.
ImVec2 wrapped_size(const std::vector<WrappedRow>& rows, float size);

// Like ImGui::TextUnformatted with the current font, text colour and text wrap position (see
// ImGui::PushTextWrapPos), but only the rows inside the
// window's clip rectangle are drawn. ImGui puts every glyph of wrapped text into the draw list,
// seen or not, and a path thousands of characters long would add tens of thousands of vertices to
// each frame, past what 16-bit indices can address.
void wrapped_text(std::string_view text);

// The same, for rows already laid out with the current font.
void draw_wrapped_rows(std::string_view text, const std::vector<WrappedRow>& rows);

// Only the glyphs of those rows, the first row's top left at `pos`, for an item that lays
// itself out.
void paint_wrapped_rows(std::string_view text, const std::vector<WrappedRow>& rows, ImVec2 pos);

}  // namespace tarvok::gui
