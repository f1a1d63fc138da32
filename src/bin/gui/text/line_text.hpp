#pragma once

#include <imgui.h>

#include <string_view>

#include "text/shaped_text.hpp"
#include "tree/file_node.hpp"

namespace tarvok::gui {

// One line of text drawn and measured as its script writes it: shaped and ordered by direction
// where it needs that (current_shaped_text), and by the toolkit itself, glyph by glyph, as
// before, where it does not: printable ASCII, which is nearly every name, goes straight there.
// The frame's thread.

// The line of `text` in `font` when it must be drawn shaped, else null.
const ShapedLine* shaped_line(const ImFont* font, std::string_view text,
                              TextKind kind = TextKind::Paragraph);

// As ImDrawList::AddText(font, size, pos, color, text, 0, clip) for one line.
void add_line(ImDrawList& list, const ImFont* font, float size, ImVec2 pos, ImU32 color,
              std::string_view text, const ImVec4* clip = nullptr,
              TextKind kind = TextKind::Paragraph);

// Its advance, as ImFont::CalcTextSizeA gives it (not rounded).
float line_advance(const ImFont* font, float size, std::string_view text,
                   TextKind kind = TextKind::Paragraph);

// Its width, rounded up to whole points as ImGui::CalcTextSize rounds.
float line_width(const ImFont* font, float size, std::string_view text,
                 TextKind kind = TextKind::Paragraph);

// The same with the current font at the current size.
float line_width(std::string_view text, TextKind kind = TextKind::Paragraph);

// The Name cell of `entry` (name_cell_text) in the current font: its icon and space as ever,
// its name shaped where it needs that (shown_name).
void add_name_cell(ImDrawList& list, ImVec2 pos, ImU32 color, const FileNode& entry);

// A shaped line laid out as ImGui::TextUnformatted lays out a line, in the current font and text
// colour. Returns false, drawing nothing, for text the toolkit draws itself.
bool shaped_line_item(std::string_view text, TextKind kind = TextKind::Paragraph);

}  // namespace tarvok::gui
