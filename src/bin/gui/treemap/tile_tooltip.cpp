/*
 * Builds the text of a tile's tooltip and shows it beside the pointer. The five lines are made
 * first, their wrapped size is worked out before the window opens, and that size decides where the
 * window goes. Measuring and drawing must therefore agree on wrap width, text kinds and padding,
 * or the box that was placed differs from the one that appears.
 */
#include "treemap/tile_tooltip.hpp"

#include <algorithm>
#include <cstdio>

#include "base/size_text.hpp"
#include "text/entry_text.hpp"
#include "text/line_text.hpp"
#include "text/one_line.hpp"
#include "text/text_style.hpp"
#include "text/wrapped_text.hpp"
#include "widgets/widget_probe.hpp"

namespace tarvok::gui {
namespace {

constexpr float POINTER_OFFSET = 16.0f;
constexpr float MAX_CONTENT_WIDTH = 300.0f;

std::string percentage(std::uint64_t size, std::uint64_t total) {
    // A total of zero gives 0.00% instead of dividing by zero. Both sizes become doubles first, so
    // 1 of 3 gives 33.33% where integer division would give 0.
    const double share =
        total == 0 ? 0.0 : static_cast<double>(size) / static_cast<double>(total) * 100.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "Of directory: %.2f%%", share);
    return buf;
}

}  // namespace

std::array<std::string, 5> tooltip_lines(const FileNode& child, std::uint64_t directory_total) {
    return {one_line(child.name), "Type: " + std::string(kind_text(child.is_dir)),
            "Size: " + format_size(child.size), percentage(child.size, directory_total),
            "Path: " + display_path(child)};
}

ImVec2 tooltip_placement(ImVec2 pointer, ImVec2 display_size, ImVec2 box_size) {
    // Handles one axis. On a display 1000 wide with a box 300 wide, a pointer at 900 gives 900 -
    // 16 - 300 = 584, and one at 100 gives 116. The max with 0 comes last, so a box larger than
    // the display starts at its edge and overflows only at the far end.
    const auto place = [](float at, float display, float box) {
        const float start = at > display * 0.5f ? at - POINTER_OFFSET - box : at + POINTER_OFFSET;
        return std::max(std::min(start, display - box), 0.0f);
    };
    return {place(pointer.x, display_size.x, box_size.x),
            place(pointer.y, display_size.y, box_size.y)};
}

namespace {

// The tooltip window's size for `lines`, as ImGui will lay them out, known before it opens.
ImVec2 box_size(const std::array<std::string, 5>& lines) {
    const ImGuiStyle& style = ImGui::GetStyle();
    ImVec2 content(0.0f, style.ItemSpacing.y * static_cast<float>(lines.size() - 1));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const TextKind kind = i + 1 == lines.size() ? TextKind::Path : TextKind::Paragraph;
        // A shaped line is as wide as its layout, broken into rows where its clusters reach
        // the width; the others as the toolkit lays them out.
        const ImVec2 size = shaped_line(ImGui::GetFont(), line, kind) != nullptr
                                ? wrapped_size(text_rows(*ImGui::GetFont(), ImGui::GetFontSize(),
                                                         line, MAX_CONTENT_WIDTH, kind),
                                               ImGui::GetFontSize())
                                : ImGui::CalcTextSize(line.data(), line.data() + line.size(), false,
                                                      MAX_CONTENT_WIDTH);
        content.x = std::max(content.x, size.x);
        content.y += size.y;
    }
    return {content.x + 2.0f * style.WindowPadding.x, content.y + 2.0f * style.WindowPadding.y};
}

}  // namespace

void show_tile_tooltip(const FileNode& child, std::uint64_t directory_total) {
    const ImGuiIO& io = ImGui::GetIO();
    const auto lines = tooltip_lines(child, directory_total);
    ImGui::SetNextWindowPos(tooltip_placement(io.MousePos, io.DisplaySize, box_size(lines)));
    ImGui::BeginTooltip();
    probe_region_window("tooltip");
    // The wrap position counts from the window's left edge, so the cursor's start is added to
    // leave text the same 300 points that box_size measured with.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + MAX_CONTENT_WIDTH);
    strong_text(lines[0]);
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) plain_text(lines[i]);
    path_text(lines.back());
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

}  // namespace tarvok::gui
