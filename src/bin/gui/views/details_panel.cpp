/*
 * Describes the panel as a flat list of styled lines, then measures or draws that list.
 * details_lines picks the contents and makes no ImGui call itself; details_width and
 * draw_details_panel take its result and need a current ImGui frame for fonts and cursor.
 * Measuring and drawing each switch over the line's kind, so a new kind, or a change of a kind's
 * font, has to be made in both for the width to fit what is drawn.
 */
#include "views/details_panel.hpp"

#include <imgui.h>

#include <algorithm>

#include "base/size_text.hpp"
#include "text/entry_text.hpp"
#include "text/fonts.hpp"
#include "text/line_text.hpp"
#include "text/one_line.hpp"
#include "text/text_style.hpp"
#include "views/style.hpp"
#include "widgets/access_widgets.hpp"

namespace tarvok::gui {
namespace {

constexpr ImU32 PATH_COLOR = IM_COL32(255, 255, 0, 255);
// Shared because details_width finds the name's row by comparing its label with this text; a row
// with another label is measured by its own value.
constexpr const char* NAME_LABEL = "Name:";

using Kind = DetailLine::Kind;

DetailLine line(Kind kind, std::string text, std::string value = {}) {
    return {kind, std::move(text), std::move(value), 0.0f};
}

DetailLine space(float points) {
    return {Kind::Space, {}, {}, points};
}

// A null `selected` gives the hint lines and no Title, so draw_details_panel opens no section
// group for them.
void add_selection(std::vector<DetailLine>& out, const FileNode* selected) {
    if (selected == nullptr) {
        out.push_back(line(Kind::Hint, "No item selected"));
        out.push_back(space(5.0f));
        out.push_back(line(Kind::Plain, "Click an item in the tree to view details."));
        return;
    }
    out.push_back(line(Kind::Title, "Selected Item Details"));
    out.push_back(space(5.0f));
    out.push_back(line(Kind::Row, NAME_LABEL, one_line(selected->name)));
    out.push_back(line(Kind::Row, "Type:", std::string(kind_text(selected->is_dir))));
    out.push_back(line(Kind::Row, "Size:", format_size(selected->size)));
    out.push_back(space(5.0f));
    out.push_back(line(Kind::Strong, "Path:"));
    out.push_back(line(Kind::Path, display_path(*selected)));
    if (selected->is_dir) {
        out.push_back(space(5.0f));
        out.push_back(
            line(Kind::Plain, "Children: " + std::to_string(selected->children.size()) + " items"));
    }
}

// Returns the part of a path line the user selected.
std::string draw_line(const DetailLine& l) {
    switch (l.kind) {
        case Kind::Heading:
            heading_text(l.text);
            break;
        case Kind::Title:
            heading_text(l.text, ACCENT_COLOR);
            break;
        case Kind::Row:
            strong_text(l.text);
            ImGui::SameLine();
            plain_text(l.value);
            break;
        case Kind::Strong:
            strong_text(l.text);
            break;
        case Kind::Path:
            // Long paths wrap within the panel rather than run under the treemap; the user may
            // select it to copy a part.
            {
                // The span holds offsets into l.text. Equal ends give an empty string, which
                // draw_details_panel takes as nothing selected; a begin past the text's end would
                // make substr throw.
                const TextSpan span = selectable_monospace_text("##path", l.text, PATH_COLOR);
                return l.text.substr(span.begin, span.end - span.begin);
            }
        case Kind::Plain:
            plain_text(l.text);
            break;
        case Kind::Hint:
            italic_text(l.text, MESSAGE_TEXT_COLOR);
            break;
        case Kind::Space:
            vertical_space(l.points);
            break;
        case Kind::Separator:
            ImGui::Separator();
            break;
    }
    return {};
}

}  // namespace

std::vector<DetailLine> details_lines(const FileNode& current_directory, std::size_t selected_index,
                                      const FileNode& scanned_root, std::size_t skipped_count) {
    const ChildList& children = current_directory.children;
    // An index at or past the end means no selection, which an empty directory always gives. The
    // pointer leads into current_directory's children and is used only within this call.
    const FileNode* selected =
        selected_index < children.size() ? &children[selected_index] : nullptr;
    std::vector<DetailLine> out;
    out.push_back(line(Kind::Heading, "Details"));
    out.push_back(line(Kind::Separator, {}));
    add_selection(out, selected);
    out.push_back(space(12.0f));
    out.push_back(line(Kind::Separator, {}));
    out.push_back(space(4.0f));
    out.push_back(line(Kind::Title, "Scan Statistics"));
    out.push_back(space(5.0f));
    // Taken from the scanned root, while the lines under "Current Directory" follow the directory
    // being viewed.
    out.push_back(line(Kind::Plain, "Total Size: " + format_size(scanned_root.size)));
    out.push_back(line(Kind::Plain, "Skipped: " + std::to_string(skipped_count) + " entries"));
    out.push_back(space(10.0f));
    out.push_back(line(Kind::Title, "Current Directory"));
    out.push_back(space(5.0f));
    out.push_back(line(Kind::Plain, "Name: " + one_line(current_directory.name)));
    out.push_back(line(Kind::Plain, "Size: " + format_size(current_directory.size)));
    out.push_back(line(Kind::Plain, "Items: " + std::to_string(children.size())));
    return out;
}

float details_width(const std::vector<DetailLine>& lines, float widest_name) {
    // Measures with the role's font pushed and pops it before returning, so the font stack is left
    // as it was.
    const auto width = [](const std::string& text, FontRole role) {
        ImGui::PushFont(font(role));
        const float w = line_width(text);
        ImGui::PopFont();
        return w;
    };
    float widest = 0.0f;
    for (const DetailLine& l : lines) {
        float w = 0.0f;
        switch (l.kind) {
            case Kind::Heading:
            case Kind::Title:
                w = width(l.text, FontRole::Heading);
                break;
            case Kind::Row: {
                // With a label 40 wide, spacing of 8 and widest_name 200, this row needs 248
                // whichever entry is selected.
                const float value =
                    l.text == NAME_LABEL ? widest_name : width(l.value, FontRole::Body);
                w = width(l.text, FontRole::Body) + ImGui::GetStyle().ItemSpacing.x + value;
                break;
            }
            case Kind::Strong:
            case Kind::Plain:
                w = width(l.text, FontRole::Body);
                break;
            case Kind::Hint:
                w = width(l.text, FontRole::Italic);
                break;
            // w stays 0 for these, so they never widen the result; a list of nothing else gives 0.
            case Kind::Path:
            case Kind::Space:
            case Kind::Separator:
                break;
        }
        widest = std::max(widest, w);
    }
    return widest;
}

std::string draw_details_panel(const std::vector<DetailLine>& lines) {
    // Zero wraps text at the right edge of the window's content; the matching pop comes after the
    // last line.
    ImGui::PushTextWrapPos(0.0f);
    std::string selected;
    // Each titled section is a group of its own under its title, to a screen reader.
    std::optional<AccessGroup> section;
    for (const DetailLine& l : lines) {
        // Ends the open group before the next begins. The separator after the selection closes
        // that section, the "Current Directory" title closes "Scan Statistics", and the last group
        // ends when `section` is destroyed on return.
        if (l.kind == Kind::Title || (l.kind == Kind::Separator && section)) section.reset();
        if (l.kind == Kind::Title && recording_access()) {
            // The group reaches from the cursor to the window's lower right corner, as the
            // section's own height is not known until its lines are drawn.
            section.emplace(AccessRole::Panel, l.text, l.text, ImGui::GetCursorScreenPos(),
                            ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowSize().x,
                                   ImGui::GetWindowPos().y + ImGui::GetWindowSize().y));
        }
        std::string part = draw_line(l);
        // Only a Path line can return text; the check keeps the empty results of the lines after
        // it from wiping the selection.
        if (!part.empty()) selected = std::move(part);
    }
    ImGui::PopTextWrapPos();
    return selected;
}

}  // namespace tarvok::gui
