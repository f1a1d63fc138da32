#include "views/status_screens.hpp"

#include <imgui.h>

#include "base/utf8.hpp"
#include "text/fonts.hpp"
#include "text/icons.hpp"
#include "text/line_text.hpp"
#include "text/middle_elision.hpp"
#include "text/one_line.hpp"
#include "text/text_style.hpp"
#include "views/style.hpp"
#include "widgets/access_widgets.hpp"
#include "widgets/button.hpp"

namespace tarvok::gui {
namespace {

constexpr ImU32 ERROR_COLOR = IM_COL32(255, 0, 0, 255);

// Centred when the line fits; wrapped at the region's edge when it does not.
void centred_text(const char* text) {
    const float available = ImGui::GetContentRegionAvail().x;
    const float width = ImGui::CalcTextSize(text).x;
    if (width <= available) {
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (available - width) / 2);
        ImGui::TextUnformatted(text);
        return;
    }
    // A wrap position of 0 means the right edge of the window's content region.
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
}

}  // namespace

std::string current_path_text(const std::optional<std::string>& current_path) {
    return current_path ? one_line(to_utf8_lossy(*current_path)) : "Starting...";
}

void draw_ready_screen() {
    constexpr const char* HINT =
        "Choose a folder in the top bar and press \"Start Scan\" to begin analyzing disk usage.";
    ImGui::PushFont(font(FontRole::Heading));
    centred_text("Ready to scan");
    probe_region_item("Ready to scan");
    access_text("Ready to scan", AccessRole::Heading);
    ImGui::PopFont();
    vertical_space(8.0f);
    centred_text(HINT);
    access_text(HINT);
}

void draw_scanning_screen(std::uint64_t files_scanned, const std::string& current_path) {
    static const std::string heading = std::string(icon::NEW_SCAN) + " Scanning in progress";
    ImGui::PushFont(font(FontRole::Heading));
    ImGui::TextUnformatted(heading.c_str());
    probe_region_item(heading.c_str());
    access_text(heading, AccessRole::Heading);
    ImGui::PopFont();
    vertical_space(8.0f);
    const std::string count = "Files scanned: " + std::to_string(files_scanned);
    ImGui::TextUnformatted(count.c_str());
    probe_region_item("files scanned");
    // The count and the path are told as they change, a few times a second.
    access_text(count, AccessRole::Label, "files scanned", access_state::LIVE);
    vertical_space(5.0f);
    ImGui::TextUnformatted("Current path:");
    access_text("Current path:");
    ImGui::PushFont(font(FontRole::Monospace));
    ImGui::PushStyleColor(ImGuiCol_Text, ACCENT_COLOR);
    // One line however long, as the path changes from frame to frame: its end, which changes,
    // stays in view.
    const std::string shown =
        elide_path_middle(current_path, ImGui::GetContentRegionAvail().x,
                          [](std::string_view t) { return line_width(t, TextKind::Path); });
    path_text(shown);
    probe_region_item("current path");
    access_text(current_path, AccessRole::Label, "current path", access_state::LIVE);
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

void draw_failure_screen(const std::string& message, bool& reset_requested, KeyboardFocus& focus) {
    static const std::string try_again = std::string(icon::TRY_AGAIN) + " Try Again";
    // One line, even when the error names a path with a line feed in it.
    const std::string line = std::string(icon::ERROR) + " Error: " + one_line(message);
    ImGui::PushStyleColor(ImGuiCol_Text, ERROR_COLOR);
    ImGui::TextUnformatted(line.c_str());
    access_text(line);
    ImGui::PopStyleColor();
    vertical_space(10.0f);
    if (button(try_again.c_str(), FocusStop::TryAgain, focus)) reset_requested = true;
}

}  // namespace tarvok::gui
