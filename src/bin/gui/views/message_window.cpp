#include "views/message_window.hpp"

#include <imgui.h>
#include <toolkit_internals.hpp>

#include <algorithm>

#include "text/text_style.hpp"
#include "text/wrapped_text.hpp"
#include "widgets/button.hpp"
#include "widgets/theme.hpp"

namespace tarvok::gui {
namespace {

constexpr const char* TITLE = "Message";
// Kept clear between a message window at its largest and the edges of the display.
constexpr float MARGIN = 16.0f;

// ImGui windows cast no shadow: an input-less, transparent window covering the viewport and kept
// just beneath the message window paints one where that window was in the previous frame.
void draw_shadow_layer() {
    ImGuiWindow* message = ImGui::FindWindowByName(TITLE);
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    constexpr ImGuiWindowFlags FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                       ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoNav |
                                       ImGuiWindowFlags_NoFocusOnAppearing |
                                       ImGuiWindowFlags_NoSavedSettings;
    ImGui::Begin("##message_shadow", nullptr, FLAGS);
    if (message != nullptr && message->WasActive) {
        ImGui::BringWindowToDisplayBehind(ImGui::GetCurrentWindow(), message);
        draw_window_shadow(*ImGui::GetWindowDrawList(), message->Pos,
                           {message->Pos.x + message->Size.x, message->Pos.y + message->Size.y});
    }
    ImGui::End();
}

// Sized to its text every frame so that a longer message (a long export path) shows whole. Text
// wider than the display wraps, and text taller than it scrolls, so that OK stays in reach.
void draw_message_text(const std::string& text) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 room = ImGui::GetMainViewport()->WorkSize;
    const float max_width = std::max(room.x - 2.0f * (MARGIN + style.WindowPadding.x), 100.0f);
    const float max_height = std::max(room.y - 2.0f * MARGIN - ImGui::GetFrameHeight() * 3.0f -
                                          10.0f - 4.0f * style.WindowPadding.y,
                                      ImGui::GetTextLineHeight());
    const auto rows = text_rows(*ImGui::GetFont(), ImGui::GetFontSize(), text, max_width);
    const ImVec2 size = wrapped_size(rows, ImGui::GetFontSize());
    if (size.y <= max_height) {
        draw_wrapped_rows(text, rows);
        return;
    }
    ImGui::BeginChild("##message_text", ImVec2(max_width, max_height));
    ImGui::PushTextWrapPos(0.0f);
    wrapped_text(text);
    ImGui::PopTextWrapPos();
    ImGui::EndChild();
}

// A window grown past the display's edge since the last frame is moved back inside it.
void keep_in_view() {
    const ImGuiWindow* message = ImGui::FindWindowByName(TITLE);
    if (message == nullptr) return;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const ImVec2 min = viewport->WorkPos;
    const ImVec2 max(min.x + viewport->WorkSize.x, min.y + viewport->WorkSize.y);
    const ImVec2 pos(std::max(std::min(message->Pos.x, max.x - message->Size.x), min.x),
                     std::max(std::min(message->Pos.y, max.y - message->Size.y), min.y));
    if (pos.x != message->Pos.x || pos.y != message->Pos.y) ImGui::SetNextWindowPos(pos);
}

}  // namespace

bool show_message_window(const std::string& text, KeyboardFocus& focus) {
    draw_shadow_layer();
    keep_in_view();
    ImGui::Begin(TITLE, nullptr, ImGuiWindowFlags_AlwaysAutoResize);
    probe_region_window(TITLE);
    draw_message_text(text);
    vertical_space(10.0f);
    const bool ok = button("OK", FocusStop::MessageOk, focus);
    ImGui::End();
    return ok;
}

}  // namespace tarvok::gui
