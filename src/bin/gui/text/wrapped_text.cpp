/*
 * Breaks a text into rows that fit a width, sizes the block they make, and draws the ones in view.
 * Rows are byte ranges of the text with their widths, found by one of two breakers: text_rows
 * picks the one for shaped lines or the one that measures character by character. wrapped_text
 * finds the wrap width and the rows, draw_wrapped_rows takes up the layout space, and
 * paint_wrapped_rows puts the glyphs down. The rows must be used with the same text, font size and
 * kind they were measured for.
 */
#include "text/wrapped_text.hpp"

#include "widgets/access_widgets.hpp"

#include <toolkit_internals.hpp>

#include <algorithm>
#include <cmath>

#include "shaping/code_points.hpp"
#include "text/line_text.hpp"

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
            // One byte is enough even for a longer character: s then steps past wrap_at, and the
            // >= test below closes the row.
            if (wrap_at == s) ++wrap_at;  // not even one character fits: show one anyway
        }
        if (s >= wrap_at) {
            const char* row_end = s;
            wrap_at = nullptr;
            while (s < end && (*s == ' ' || *s == '\t')) ++s;
            // A line feed right after the break goes with it; otherwise it would close a second,
            // empty row.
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
            // The last row still reaches to the end of the text, with only the width summed so
            // far.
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
    // Runs for empty text too, so there is at least one row, as wrapped_size needs.
    close_row(end, end);
    return rows;
}

namespace {

bool is_blank(char32_t c) {
    return c == U' ' || c == U'\t';
}

// Rows of a shaped line, greedily: each as many clusters as fit, broken after the last blank
// when the next word does not fit, the blanks at the break left out.
std::vector<WrappedRow> shaped_rows(const ShapedLine& line, std::string_view text, float scale,
                                    float wrap_width) {
    const CodePoints points = decode_utf8(text);
    const std::vector<std::uint32_t>& clusters = line.layout.clusters;
    const std::size_t count = clusters.size();
    // prefix[k]: the width of the clusters before the k-th, in points.
    std::vector<float> prefix(count + 1, 0.0f);
    for (const PlacedGlyph& g : line.layout.glyphs) {
        // The clusters must ascend for this search: with clusters 0, 2, 3, a glyph of cluster 2
        // belongs to k = 1 and its width goes to prefix[2].
        const auto k = static_cast<std::size_t>(
            std::upper_bound(clusters.begin(), clusters.end(), g.cluster) - clusters.begin() - 1);
        prefix[k + 1] += static_cast<float>(g.advance) / 64.0f * scale;
    }
    // Widths 5, 7, 4 become 0, 5, 12, 16, so any run of clusters is measured by one subtraction:
    // the last two take 16 - 5 = 11.
    for (std::size_t k = 0; k < count; ++k) prefix[k + 1] += prefix[k];
    const auto byte_of = [&](std::size_t k) {
        return k < count ? points.byte_of[clusters[k]] : points.byte_of.back();
    };
    const auto blank = [&](std::size_t k) { return is_blank(points.text[clusters[k]]); };
    std::vector<WrappedRow> rows;
    std::size_t begin = 0;
    do {
        std::size_t end = begin;
        std::size_t after_word = begin;  // the end of the last word that fits
        while (end < count && prefix[end + 1] - prefix[begin] <= wrap_width) {
            ++end;
            // Looks at the blank before its width is counted, so a word that just fills the row
            // still counts as fitting.
            if (end < count && blank(end) && !blank(end - 1)) after_word = end;
        }
        // With clusters 10 wide and a width of 40, "ab cd" stops at end = 4 and goes back to 2,
        // the end of "ab". A word too long for a row is cut where it stops fitting, and at least
        // one cluster is taken so that the loop moves on.
        if (end < count) end = after_word > begin ? after_word : std::max(end, begin + 1);
        std::size_t shown = end;
        while (shown > begin && blank(shown - 1)) --shown;
        rows.push_back({byte_of(begin), byte_of(shown), prefix[shown] - prefix[begin]});
        begin = end;
        while (begin < count && blank(begin)) ++begin;
    } while (begin < count);
    return rows;
}

}  // namespace

std::vector<WrappedRow> text_rows(const ImFont& font, float size, std::string_view text,
                                  float wrap_width, TextKind kind) {
    // The shaped breaker breaks only by width, so a text with line feeds goes to wrap_rows.
    const ShapedLine* line =
        text.find('\n') == std::string_view::npos ? shaped_line(&font, text, kind) : nullptr;
    if (line == nullptr) return wrap_rows(font, size, text, wrap_width);
    return shaped_rows(*line, text, size / font.FontSize, wrap_width);
}

// Needs at least one row. Widths 40.2, 31 and 0 at size 16 give 41 by 32.
ImVec2 wrapped_size(const std::vector<WrappedRow>& rows, float size) {
    float widest = 0.0f;
    for (const WrappedRow& row : rows) widest = std::max(widest, row.width);
    // A last row left empty by a line feed adds no height, unless it is the only one.
    const bool last_counts = rows.size() == 1 || rows.back().width > 0.0f;
    const auto count = static_cast<float>(rows.size() - (last_counts ? 0 : 1));
    return {std::floor(widest + 0.95f), count * size};
}

void wrapped_text(std::string_view text, TextKind kind) {
    const ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return;
    const float wrap_pos = window->DC.TextWrapPos;
    const float wrap_width =
        wrap_pos < 0.0f ? FLT_MAX : ImGui::CalcWrapWidthForPos(window->DC.CursorPos, wrap_pos);
    draw_wrapped_rows(
        text, text_rows(*ImGui::GetFont(), ImGui::GetFontSize(), text, wrap_width, kind), kind);
}

void draw_wrapped_rows(std::string_view text, const std::vector<WrappedRow>& rows, TextKind kind) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return;
    // Taken before ItemSize, which moves the cursor on.
    const ImVec2 pos(window->DC.CursorPos.x,
                     window->DC.CursorPos.y + window->DC.CurrLineTextBaseOffset);
    const ImVec2 size = wrapped_size(rows, ImGui::GetFontSize());
    const ImRect bb(pos, ImVec2(pos.x + size.x, pos.y + size.y));
    ImGui::ItemSize(size, 0.0f);
    const bool seen = ImGui::ItemAdd(bb, 0);
    access_text(text);  // every line, seen or scrolled away
    if (!seen) return;
    paint_wrapped_rows(text, rows, pos, kind);
}

void paint_wrapped_rows(std::string_view text, const std::vector<WrappedRow>& rows, ImVec2 pos,
                        TextKind kind) {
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
    // With top 100, rows 16 high and a clip from 150, drawing starts at row 3, which spans 148 to
    // 164. The lower bound of 0 keeps a negative value out of the unsigned cast.
    const auto first_seen =
        static_cast<std::size_t>(std::max(0.0f, std::floor((clip.Min.y - top) / line_height)));
    for (std::size_t i = first_seen; i < rows.size(); ++i) {
        const float y = top + static_cast<float>(i) * line_height;
        if (y > clip.Max.y) break;
        add_line(*window->DrawList, font, line_height, ImVec2(pos.x, y), color,
                 text.substr(rows[i].begin, rows[i].end - rows[i].begin), nullptr, kind);
    }
}

}  // namespace tarvok::gui
