#include "text/wrapped_text.hpp"

#include <toolkit_internals.hpp>

#include <algorithm>
#include <cmath>

namespace tarvok::gui {

std::vector<WrappedRow> wrap_rows(const ImFont& font, float size, std::string_view text,
                                  float wrap_width) {
    const float scale = size / font.FontSize;
    const char* const start = text.data();
    const char* const end = start + text.size();
    std::vector<WrappedRow> rows;
    const char* row_begin = start;
    const char* s = start;
    const char* wrap_at = nullptr;
    float x = 0.0f;
    const auto close_row = [&](const char* row_end, const char* next_begin) {
        rows.push_back({static_cast<std::size_t>(row_begin - start),
                        static_cast<std::size_t>(row_end - start), x});
        row_begin = next_begin;
        x = 0.0f;
    };
    while (s < end) {
        if (wrap_at == nullptr) {
            wrap_at = font.CalcWordWrapPositionA(scale, s, end, wrap_width - x);
            if (wrap_at == s) ++wrap_at;  // not even one character fits: show one anyway
        }
        if (s >= wrap_at) {
            const char* row_end = s;
            wrap_at = nullptr;
            while (s < end && (*s == ' ' || *s == '\t')) ++s;
            if (s < end && *s == '\n') ++s;
            close_row(row_end, s);
            continue;
        }
        const char* const before = s;
        unsigned int c = static_cast<unsigned char>(*s);
        if (c < 0x80) {
            ++s;
        } else {
            s += ImTextCharFromUtf8(&c, s, end);
            if (c == 0) break;
        }
        if (c == '\n') {
            close_row(before, s);  // the wrap point found before the line feed still holds
            continue;
        }
        if (c == '\r') continue;
        const ImFontGlyph* glyph = font.FindGlyph(static_cast<ImWchar>(c));
        x += glyph != nullptr ? glyph->AdvanceX * scale : 0.0f;
    }
    close_row(end, end);
    return rows;
}

ImVec2 wrapped_size(const std::vector<WrappedRow>& rows, float size) {
    float widest = 0.0f;
    for (const WrappedRow& row : rows) widest = std::max(widest, row.width);
    // A last row left empty by a line feed adds no height, unless it is the only one.
    const bool last_counts = rows.size() == 1 || rows.back().width > 0.0f;
    const auto count = static_cast<float>(rows.size() - (last_counts ? 0 : 1));
    return {std::floor(widest + 0.95f), count * size};
}

void wrapped_text(std::string_view text) {
    const ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return;
    const float wrap_pos = window->DC.TextWrapPos;
    const float wrap_width =
        wrap_pos < 0.0f ? FLT_MAX : ImGui::CalcWrapWidthForPos(window->DC.CursorPos, wrap_pos);
    draw_wrapped_rows(text, wrap_rows(*ImGui::GetFont(), ImGui::GetFontSize(), text, wrap_width));
}

void draw_wrapped_rows(std::string_view text, const std::vector<WrappedRow>& rows) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return;
    const ImVec2 pos(window->DC.CursorPos.x,
                     window->DC.CursorPos.y + window->DC.CurrLineTextBaseOffset);
    const ImVec2 size = wrapped_size(rows, ImGui::GetFontSize());
    const ImRect bb(pos, ImVec2(pos.x + size.x, pos.y + size.y));
    ImGui::ItemSize(size, 0.0f);
    if (!ImGui::ItemAdd(bb, 0)) return;
    paint_wrapped_rows(text, rows, pos);
}

void paint_wrapped_rows(std::string_view text, const std::vector<WrappedRow>& rows, ImVec2 pos) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    ImGui::LogRenderedText(&pos, begin, end);
    ImFont* font = ImGui::GetFont();
    const float line_height = ImGui::GetFontSize();
    // Rows advance from the floored top edge, as ImGui's own text drawing does.
    const float top = std::floor(pos.y);
    const ImRect& clip = window->ClipRect;
    const ImU32 color = ImGui::GetColorU32(ImGuiCol_Text);
    const auto first_seen =
        static_cast<std::size_t>(std::max(0.0f, std::floor((clip.Min.y - top) / line_height)));
    for (std::size_t i = first_seen; i < rows.size(); ++i) {
        const float y = top + static_cast<float>(i) * line_height;
        if (y > clip.Max.y) break;
        window->DrawList->AddText(font, line_height, ImVec2(pos.x, y), color, begin + rows[i].begin,
                                  begin + rows[i].end);
    }
}

}  // namespace tarvok::gui
