#include "views/location_bar.hpp"

#include <imgui.h>
#include <toolkit_internals.hpp>

#include "base/utf8.hpp"
#include "shaping/code_points.hpp"
#include "text/entry_text.hpp"
#include "text/icons.hpp"
#include "text/line_text.hpp"
#include "text/one_line.hpp"
#include "text/text_style.hpp"
#include "views/style.hpp"
#include "widgets/button.hpp"

namespace tarvok::gui {

std::string go_up_label() {
    return std::string(icon::GO_UP) + " Go Up";
}

std::string fit_location(std::string_view location_text, const ImFont& font, float size,
                         float room) {
    // Measured from the end, so that a location of any length costs only what fits.
    const float scale = size / font.FontSize;
    const float ellipsis = font.GetCharAdvance(0x2026) * scale;
    float width = 0.0f;
    std::size_t start = location_text.size();
    std::size_t cut = start;  // where the shown end begins when an ellipsis leads it
    while (start > 0) {
        const std::size_t before = previous_code_point(location_text, start);
        // Decoded as ImGui draws it, ill-formed bytes included.
        unsigned int c = 0;
        ImTextCharFromUtf8(&c, location_text.data() + before, location_text.data() + start);
        width += font.GetCharAdvance(static_cast<ImWchar>(c)) * scale;
        if (width > room) return std::string(ELLIPSIS).append(location_text.substr(cut));
        if (width + ellipsis <= room) cut = before;
        start = before;
    }
    return std::string(location_text);
}

namespace {

// A location drawn shaped gives up whole clusters from its start: the shortest end after an
// ellipsis that fits, found by halving over where clusters start.
std::string fit_shaped_location(std::string_view text, const ShapedLine& line, float room) {
    if (line_width(text, TextKind::Path) <= room) return std::string(text);
    const CodePoints points = decode_utf8(text);
    // A copy: measuring lays other lines out, and kept lines may be forgotten meanwhile.
    const std::vector<std::uint32_t> starts = line.layout.clusters;
    const auto shown_from = [&](std::size_t cluster) {
        return std::string(ELLIPSIS).append(text.substr(points.byte_of[starts[cluster]]));
    };
    std::size_t lo = 1;  // the first cluster that may lead what is shown
    std::size_t hi = starts.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (line_width(shown_from(mid), TextKind::Path) <= room) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo < starts.size() ? shown_from(lo) : std::string(ELLIPSIS);
}

void accent_path(std::string_view text) {
    ImGui::PushStyleColor(ImGuiCol_Text, ACCENT_COLOR);
    path_text(text);
    ImGui::PopStyleColor();
}

}  // namespace

bool draw_location_bar(const std::string& location_text, bool can_go_up, KeyboardFocus& focus) {
    // The labels share the button's baseline.
    ImGui::AlignTextToFramePadding();
    plain_text("Location:");
    ImGui::SameLine();
    std::string buffer;
    const std::string_view shown = one_line(location_text, buffer);
    if (!can_go_up) {
        accent_path(shown);
        probe_region_item("location");
        return false;
    }
    // A location too long for the row gives up its beginning, so that Go Up stays in reach.
    const std::string label = go_up_label();
    const ImGuiStyle& style = ImGui::GetStyle();
    const float button_width = ImGui::CalcTextSize(label.c_str()).x + style.FramePadding.x * 2.0f;
    const float room = ImGui::GetContentRegionAvail().x - style.ItemSpacing.x - button_width;
    const ShapedLine* shaped = shaped_line(ImGui::GetFont(), shown, TextKind::Path);
    accent_path(shaped != nullptr
                    ? fit_shaped_location(shown, *shaped, room)
                    : fit_location(shown, *ImGui::GetFont(), ImGui::GetFontSize(), room));
    probe_region_item("location");
    ImGui::SameLine();
    return button(label.c_str(), FocusStop::GoUp, focus);
}

}  // namespace tarvok::gui
