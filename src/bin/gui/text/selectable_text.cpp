#include "text/selectable_text.hpp"

#include <toolkit_internals.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/utf8.hpp"
#include "text/line_text.hpp"
#include "text/wrapped_text.hpp"
#include "widgets/access_widgets.hpp"
#include "widgets/widget_probe.hpp"

namespace tarvok::gui {
namespace {

// Where the selection's two ends are, and the text they belong to.
struct Selection {
    ImGuiStorage* storage;
    ImGuiID anchor;  // where the drag began
    ImGuiID caret;   // where it is now
    ImGuiID text;    // a hash of the text

    explicit Selection(ImGuiID id)
        : storage(ImGui::GetStateStorage()),
          anchor(ImHashStr("anchor", 0, id)),
          caret(ImHashStr("caret", 0, id)),
          text(ImHashStr("text", 0, id)) {}

    [[nodiscard]] TextSpan span() const {
        const auto a = static_cast<std::size_t>(storage->GetInt(anchor));
        const auto c = static_cast<std::size_t>(storage->GetInt(caret));
        return {std::min(a, c), std::max(a, c)};
    }
    void set(std::size_t from, std::size_t to) const {
        storage->SetInt(anchor, static_cast<int>(from));
        storage->SetInt(caret, static_cast<int>(to));
    }
};

// The width of the row's text from its start to `at`, as it is drawn.
float x_of(const ImFont& font, float size, std::string_view text, const WrappedRow& row,
           std::size_t at) {
    const std::size_t end = std::clamp(at, row.begin, row.end);
    return line_advance(&font, size, text.substr(row.begin, end - row.begin), TextKind::Path);
}

// The character boundary nearest to `x` points into the row: the widths of the row's beginnings
// grow with their length, so the last beginning no wider than `x` is found by halving.
std::size_t boundary_at(const ImFont& font, float size, std::string_view text,
                        const WrappedRow& row, float x) {
    std::vector<std::size_t> boundaries;
    for (std::size_t at = row.begin; at < row.end;) {
        boundaries.push_back(at);
        next_code_point(text, at);
    }
    boundaries.push_back(row.end);
    std::size_t lo = 0;
    std::size_t hi = boundaries.size() - 1;
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (x_of(font, size, text, row, boundaries[mid]) <= x) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    if (lo + 1 < boundaries.size()) {
        const float left = x_of(font, size, text, row, boundaries[lo]);
        const float right = x_of(font, size, text, row, boundaries[lo + 1]);
        if (x - left > right - x) return boundaries[lo + 1];
    }
    return boundaries[lo];
}

// The offset in the text that the point `p` falls on, the text laid out from `origin`.
std::size_t offset_at(const ImFont& font, float size, std::string_view text,
                      const std::vector<WrappedRow>& rows, ImVec2 origin, ImVec2 p) {
    if (p.y < origin.y) return 0;
    const auto row = static_cast<std::size_t>(std::floor((p.y - origin.y) / size));
    if (row >= rows.size()) return text.size();
    return boundary_at(font, size, text, rows[row], p.x - origin.x);
}

void draw_selection(const ImFont& font, float size, std::string_view text,
                    const std::vector<WrappedRow>& rows, ImVec2 origin, TextSpan span) {
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const ImU32 color = ImGui::GetColorU32(ImGuiCol_TextSelectedBg);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const WrappedRow& row = rows[r];
        if (span.end <= row.begin || span.begin >= row.end) continue;
        const float y = origin.y + static_cast<float>(r) * size;
        const float x0 = origin.x + x_of(font, size, text, row, span.begin);
        const float x1 = origin.x + x_of(font, size, text, row, span.end);
        dl.AddRectFilled(ImVec2(x0, y), ImVec2(x1, y + size), color);
    }
}

}  // namespace

TextSpan selectable_wrapped_text(const char* id_text, std::string_view text) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return {};
    const ImGuiID id = ImGui::GetID(id_text);
    const ImFont& font = *ImGui::GetFont();
    const float size = ImGui::GetFontSize();
    const float wrap_pos = window->DC.TextWrapPos;
    const float wrap_width =
        wrap_pos < 0.0f ? FLT_MAX : ImGui::CalcWrapWidthForPos(window->DC.CursorPos, wrap_pos);
    const std::vector<WrappedRow> rows = text_rows(font, size, text, wrap_width, TextKind::Path);
    // Where the plain wrapped text would be, its rows from the floored top edge.
    const ImVec2 pos(window->DC.CursorPos.x,
                     window->DC.CursorPos.y + window->DC.CurrLineTextBaseOffset);
    const ImVec2 origin(pos.x, std::floor(pos.y));
    const ImVec2 block = wrapped_size(rows, size);
    const ImRect bb(pos, ImVec2(pos.x + block.x, pos.y + block.y));
    ImGui::ItemSize(block, 0.0f);

    const Selection selection(id);
    const auto text_hash = static_cast<int>(ImHashStr(text.data(), text.size()));
    if (selection.storage->GetInt(selection.text) != text_hash) {
        selection.storage->SetInt(selection.text, text_hash);
        selection.set(0, 0);
    }
    const bool seen = ImGui::ItemAdd(bb, id);
    access_text(text);  // seen or scrolled away, as the other lines
    if (!seen) return selection.span();
    if (probing_regions()) probe_region(std::string(text), bb.Min, bb.Max);
    bool hovered = false;
    bool held = false;
    const bool pressed =
        ImGui::ButtonBehavior(bb, id, &hovered, &held, ImGuiButtonFlags_PressedOnClick);
    if (hovered || held) ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    if (pressed && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        selection.set(0, text.size());
    } else if (pressed) {
        const std::size_t at = offset_at(font, size, text, rows, origin, mouse);
        selection.set(at, at);
    } else if (held && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0.0f)) {
        selection.storage->SetInt(
            selection.caret, static_cast<int>(offset_at(font, size, text, rows, origin, mouse)));
    } else if (!hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
        selection.set(0, 0);  // a click elsewhere lets go of it
    }
    const TextSpan span = selection.span();
    // Behind the glyphs.
    if (!span.empty()) draw_selection(font, size, text, rows, origin, span);
    paint_wrapped_rows(text, rows, pos, TextKind::Path);
    return span;
}

}  // namespace tarvok::gui
