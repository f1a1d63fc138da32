#include "views/top_bar.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>
#include <toolkit_internals.hpp>

#include "text/fonts.hpp"
#include "text/icons.hpp"
#include "text/text_style.hpp"
#include "views/style.hpp"
#include "widgets/button.hpp"

namespace tarvok::gui {
namespace {

constexpr float PATH_FIELD_WIDTH = 280.0f;
constexpr float GAP_BEFORE_START = 8.0f;

void draw_heading_block() {
    static const std::string heading = std::string(icon::TITLE) + " tarvok-scan GUI";
    // Grouped so that both lines count as one item, whose rectangle draw_top_bar measures right
    // afterwards.
    ImGui::BeginGroup();
    ImGui::PushFont(font(FontRole::Heading));
    ImGui::TextUnformatted(heading.c_str());
    ImGui::PopFont();
    ImGui::PushFont(font(FontRole::Small));
    ImGui::PushStyleColor(ImGuiCol_Text, ACCENT_COLOR);
    ImGui::TextUnformatted(VERSION_LABEL);
    ImGui::PopStyleColor();
    ImGui::PopFont();
    ImGui::EndGroup();
}

// Needed before the button is drawn, to place it by its right edge: the label plus the frame
// padding on both sides.
float button_width(const std::string& label) {
    return ImGui::CalcTextSize(label.c_str()).x + ImGui::GetStyle().FramePadding.x * 2;
}

void draw_path_field(std::string& path_input, TopBarRequests& requests, KeyboardFocus& focus) {
    constexpr const char* LABEL = "##path";
    // The edit goes with the keyboard focus: Tab out of the field ends it, Tab into it starts one.
    if (!focus.has(FocusStop::PathField) && ImGui::GetActiveID() == ImGui::GetID(LABEL)) {
        ImGui::ClearActiveID();
    }
    if (focus.arrived(FocusStop::PathField)) {
        // The toolkit looks for the item to focus among those of the window it navigates, which
        // a click elsewhere may have made another one.
        ImGui::SetWindowFocus();
        ImGui::SetKeyboardFocusHere();
    }
    ImGui::SetNextItemWidth(PATH_FIELD_WIDTH);
    {
        ScopedLook look(LABEL);
        // Not one of the toolkit's own tab stops, which pass over buttons: the keyboard focus
        // moves through the window.
        ImGui::PushItemFlag(ImGuiItemFlags_NoTabStop, true);
        if (ImGui::InputText(LABEL, &path_input)) requests.path_edited = true;
        ImGui::PopItemFlag();
    }
    focus.stop_item(FocusStop::PathField);
    probe_last_item(LABEL);
}

void draw_path_row(std::string& path_input, TopBarRequests& requests, KeyboardFocus& focus) {
    static const std::string browse = std::string(icon::BROWSE) + " Browse";
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Path:");
    ImGui::SameLine();
    draw_path_field(path_input, requests, focus);
    ImGui::SameLine();
    if (button(browse.c_str(), FocusStop::Browse, focus)) requests.browse_requested = true;
}

}  // namespace

void draw_top_bar(std::string& path_input, bool start_enabled, TopBarRequests& requests,
                  KeyboardFocus& focus) {
    static const std::string start = std::string(icon::START_SCAN) + " Start Scan";
    vertical_space(4.0f);
    const ImVec2 row = ImGui::GetCursorPos();
    draw_heading_block();
    // Item rectangles are in screen coordinates, while SetCursorPos takes window ones, hence the
    // subtraction.
    const float heading_right = ImGui::GetItemRectMax().x - ImGui::GetWindowPos().x;
    const float row_height = ImGui::GetItemRectSize().y;
    // Centres a widget of frame height on the heading: in a row 50 tall, a frame of 24 starts 13
    // down.
    const float centred_y = row.y + (row_height - ImGui::GetFrameHeight()) / 2;

    const float start_x = ImGui::GetWindowContentRegionMax().x - button_width(start);
    ImGui::SetCursorPos({start_x, centred_y});
    ImGui::BeginDisabled(!start_enabled);
    if (button(start.c_str(), FocusStop::StartScan, focus)) requests.start_requested = true;
    ImGui::EndDisabled();

    // What does not fit before Start Scan is cut off rather than drawn over it.
    const ImVec2 origin = ImGui::GetWindowPos();
    // Intersected with the clip rectangle already in force, so the large height never lets drawing
    // past the window. With start_x at 800, the path row is cut at 792.
    ImGui::PushClipRect(origin, {origin.x + start_x - GAP_BEFORE_START, origin.y + 10000.0f}, true);
    ImGui::SetCursorPos({heading_right + ImGui::GetStyle().ItemSpacing.x, centred_y});
    draw_path_row(path_input, requests, focus);
    ImGui::PopClipRect();
}

}  // namespace tarvok::gui
