#include "text/text_style.hpp"

#include <toolkit_internals.hpp>

#include "text/fonts.hpp"
#include "text/line_text.hpp"
#include "text/wrapped_text.hpp"
#include "widgets/access_widgets.hpp"
#include "widgets/widget_probe.hpp"

namespace tarvok::gui {
namespace {

// A label: one line, or rows at the text wrap position when it is set and the line does not fit.
// Every label the views draw is a line of the accessible tree too (wrapped text says so itself).
void label(std::string_view text, TextKind kind, AccessRole role = AccessRole::Label) {
    if (shaped_line(ImGui::GetFont(), text, kind) == nullptr) {
        ImGui::TextUnformatted(text.data(), text.data() + text.size());
        access_text(text, role);
    } else {
        const ImGuiWindow* window = ImGui::GetCurrentWindow();
        const float wrap_pos = window->DC.TextWrapPos;
        if (wrap_pos >= 0.0f &&
            line_width(text, kind) > ImGui::CalcWrapWidthForPos(window->DC.CursorPos, wrap_pos)) {
            wrapped_text(text, kind);
        } else {
            shaped_line_item(text, kind);
            access_text(text, role);
        }
    }
    if (probing_regions()) probe_region_item(std::string(text).c_str());
}

void styled(std::string_view text, FontRole font_role, ImU32 color,
            AccessRole role = AccessRole::Label) {
    ImGui::PushFont(font(font_role));
    ImGui::PushStyleColor(ImGuiCol_Text, color);
    label(text, TextKind::Paragraph, role);
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

}  // namespace

void plain_text(std::string_view text) {
    label(text, TextKind::Paragraph);
}

void path_text(std::string_view text) {
    label(text, TextKind::Path);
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
    // Resolves the text colour in force at the call, so one the caller has pushed is kept.
    heading_text(text, ImGui::GetColorU32(ImGuiCol_Text));
}

void heading_text(std::string_view text, ImU32 color) {
    styled(text, FontRole::Heading, color, AccessRole::Heading);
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

void monospace_path(std::string_view text, ImU32 color) {
    ImGui::PushFont(font(FontRole::Monospace));
    ImGui::PushStyleColor(ImGuiCol_Text, color);
    path_text(text);
    ImGui::PopStyleColor();
    ImGui::PopFont();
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
