#include "text/text_style.hpp"

#include "text/fonts.hpp"
#include "text/wrapped_text.hpp"
#include "widgets/widget_probe.hpp"

namespace tarvok::gui {
namespace {

void styled(std::string_view text, FontRole role, ImU32 color) {
    ImGui::PushFont(font(role));
    colored_text(text, color);
    ImGui::PopFont();
}

}  // namespace

void plain_text(std::string_view text) {
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    if (probing_regions()) probe_region_item(std::string(text).c_str());
}

void colored_text(std::string_view text, ImU32 color) {
    ImGui::PushStyleColor(ImGuiCol_Text, color);
    plain_text(text);
    ImGui::PopStyleColor();
}

void strong_text(std::string_view text) {
    colored_text(text, STRONG_TEXT_COLOR);
}

void heading_text(std::string_view text) {
    heading_text(text, ImGui::GetColorU32(ImGuiCol_Text));
}

void heading_text(std::string_view text, ImU32 color) {
    styled(text, FontRole::Heading, color);
}

void italic_text(std::string_view text, ImU32 color) {
    styled(text, FontRole::Italic, color);
}

void weak_italic_text(std::string_view text) {
    italic_text(text, ImGui::GetColorU32(ImGuiCol_TextDisabled));
}

void monospace_text(std::string_view text, ImU32 color) {
    styled(text, FontRole::Monospace, color);
}

TextSpan selectable_monospace_text(const char* id, std::string_view text, ImU32 color) {
    ImGui::PushFont(font(FontRole::Monospace));
    ImGui::PushStyleColor(ImGuiCol_Text, color);
    ImGui::PushTextWrapPos(0.0f);
    const TextSpan selected = selectable_wrapped_text(id, text);
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::PopFont();
    return selected;
}

void vertical_space(float points) {
    // The cursor already stands the usual spacing below the last item; an item of `points`
    // would add that spacing a second time.
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + points);
}

}  // namespace tarvok::gui
