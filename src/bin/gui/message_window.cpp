#include "message_window.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include "theme.hpp"
#include "widgets.hpp"

namespace tarvok::gui {
namespace {

constexpr const char* TITLE = "Message";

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

}  // namespace

bool show_message_window(const std::string& text) {
    draw_shadow_layer();
    // Sized to its text every frame so that a longer message (a long export path) shows whole.
    ImGui::Begin(TITLE, nullptr, ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::TextUnformatted(text.c_str());
    ImGui::Dummy({0.0f, 10.0f});
    const bool ok = button("OK");
    ImGui::End();
    return ok;
}

}  // namespace tarvok::gui
