#include "treemap/tile_tooltip.hpp"

#include <cstdio>

#include "size_text.hpp"
#include "text/entry_text.hpp"
#include "text/text_style.hpp"

namespace tarvok::gui {
namespace {

constexpr float POINTER_OFFSET = 16.0f;
constexpr float MAX_CONTENT_WIDTH = 300.0f;

std::string percentage(std::uint64_t size, std::uint64_t total) {
    const double share =
        total == 0 ? 0.0 : static_cast<double>(size) / static_cast<double>(total) * 100.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "Of directory: %.2f%%", share);
    return buf;
}

}  // namespace

std::array<std::string, 5> tooltip_lines(const FileNode& child, std::uint64_t directory_total) {
    return {child.name, "Type: " + std::string(kind_text(child.is_dir)),
            "Size: " + format_size(child.size), percentage(child.size, directory_total),
            "Path: " + display_path(child)};
}

TooltipPlacement tooltip_placement(ImVec2 pointer, ImVec2 display_size) {
    const bool right = pointer.x > display_size.x * 0.5f;
    const bool below = pointer.y > display_size.y * 0.5f;
    return {ImVec2(pointer.x + (right ? -POINTER_OFFSET : POINTER_OFFSET),
                   pointer.y + (below ? -POINTER_OFFSET : POINTER_OFFSET)),
            ImVec2(right ? 1.0f : 0.0f, below ? 1.0f : 0.0f)};
}

void show_tile_tooltip(const FileNode& child, std::uint64_t directory_total) {
    const ImGuiIO& io = ImGui::GetIO();
    const TooltipPlacement place = tooltip_placement(io.MousePos, io.DisplaySize);
    ImGui::SetNextWindowPos(place.position, ImGuiCond_Always, place.pivot);
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + MAX_CONTENT_WIDTH);
    const auto lines = tooltip_lines(child, directory_total);
    strong_text(lines[0]);
    for (std::size_t i = 1; i < lines.size(); ++i) plain_text(lines[i]);
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

}  // namespace tarvok::gui
