#include "views/result_area.hpp"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include "text/entry_text.hpp"
#include "text/line_text.hpp"
#include "treemap/treemap_view.hpp"
#include "views/details_panel.hpp"
#include "views/location_bar.hpp"
#include "views/side_panel.hpp"
#include "views/tree_view.hpp"
#include "widgets/access_widgets.hpp"
#include "widgets/widget_probe.hpp"

namespace tarvok::gui {
namespace {

constexpr PanelWidth TREE_PANEL{"tree_panel", 400.0f, 300.0f, 600.0f};
constexpr PanelWidth TREEMAP_PANEL{"stats_panel", 300.0f, 96.0f, FLT_MAX};
// Until the user drags its edge, the treemap gives way to this width where the details' lines
// and the table's columns would not fit beside it: at the default window size they then do.
constexpr float TREEMAP_GIVES_WAY_TO = 200.0f;
// The mouse's back button: the window system's fourth, the toolkit's index 3.
constexpr ImGuiMouseButton BACK_BUTTON = 3;

// Panels lay out their own content and never scroll as a whole. They lie on the window's own
// background, which is their colour, and paint none.
constexpr ImGuiWindowFlags PANEL_FLAGS = ImGuiWindowFlags_NoScrollbar |
                                         ImGuiWindowFlags_NoScrollWithMouse |
                                         ImGuiWindowFlags_NoBackground;

// The details scroll, as a window does, where the panel is shorter than they are.
constexpr ImGuiWindowFlags SCROLLING_PANEL_FLAGS = ImGuiWindowFlags_NoBackground;

template <class Draw>
void panel(const char* id, ImVec2 size, Draw&& draw, ImGuiWindowFlags flags = PANEL_FLAGS) {
    if (ImGui::BeginChild(id, size, ImGuiChildFlags_AlwaysUseWindowPadding, flags)) {
        AccessGroup group(AccessRole::Panel, {}, id);
        draw();
    }
    ImGui::EndChild();
    probe_region_item(id);
}

// The widest name of the directory as the details show it: its Name cell without the icon.
float widest_plain_name(const DirectorySurvey& survey) {
    const auto prefix = [](bool is_dir) {
        const std::string text = std::string(entry_icon(is_dir)) + " ";
        return line_width(text);
    };
    return std::max(survey.widest_name - std::min(prefix(true), prefix(false)), 0.0f);
}

// Whether the details panel scrolled in the last frame, kept in the result area's state: its
// scroll bar then takes width from its lines.
struct ScrollMemory {
    ImGuiStorage* storage = ImGui::GetStateStorage();
    ImGuiID key = ImGui::GetID("details_scrolled");
};

// The panels' widths for `room` points: until the user sets their widths, the tree panel makes
// room for its columns and the treemap gives way to them, both after what the details' lines
// need.
PanelWidths panel_widths(const ResultView& view, const std::vector<DetailLine>& details, float room,
                         const ScrollMemory& scrolled) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float details_content =
        details_width(details, widest_plain_name(view.survey)) + 2.0f * style.WindowPadding.x +
        (scrolled.storage->GetBool(scrolled.key) ? style.ScrollbarSize : 0.0f);
    const float tree_content = panel_dragged(TREE_PANEL)
                                   ? 0.0f
                                   : tree_view_width(view.survey) + 2.0f * style.WindowPadding.x;
    const float treemap = panel_width(TREEMAP_PANEL);
    const float treemap_floor = panel_dragged(TREEMAP_PANEL) ? treemap : TREEMAP_GIVES_WAY_TO;
    return share_width(std::max(room - 2.0f * PANEL_EDGE_WIDTH, 0.0f), TREE_PANEL,
                       panel_width(TREE_PANEL), tree_content, TREEMAP_PANEL, treemap, treemap_floor,
                       details_content);
}

// The menu of the selected entry and the copy shortcut.
void answer_entry_commands(const FileNode& directory, std::size_t selected_index,
                           const std::optional<EntryMenuRequest>& menu,
                           const std::string& path_part, NavigationRequests& requests,
                           KeyboardFocus& focus) {
    const ChildList& children = directory.children;
    const FileNode* selected =
        selected_index < children.size() ? &children[selected_index] : nullptr;
    if (const auto command = draw_entry_menu(selected != nullptr ? menu : std::nullopt, focus)) {
        if (selected == nullptr) return;
        if (*command == EntryCommand::CopyPath) {
            requests.copy_text = display_path(*selected);
        } else {
            requests.entry_command = *command;
        }
    }
    if (!focus.keys().copy) return;
    if (!path_part.empty()) {
        requests.copy_text = path_part;
    } else if (selected != nullptr && (focus.has(FocusStop::Table) || !focus.target())) {
        requests.copy_text = display_path(*selected);
    }
}

}  // namespace

void draw_result_area(const ResultView& view, std::size_t& selected_index,
                      NavigationRequests& requests, ResultCache& cache, KeyboardFocus& focus,
                      PanelImage* treemap_image) {
    if (draw_location_bar(view.location_text, view.can_go_up, focus)) {
        requests.go_up_requested = true;
    }
    if (view.can_go_up && focus.has(FocusStop::Table) && focus.keys().back) {
        requests.go_up_requested = true;
    }
    if (view.can_go_up && ImGui::IsMouseClicked(BACK_BUTTON)) requests.go_up_requested = true;
    ImGui::Separator();

    // The side panels take their widths first, before anything is laid out in them; the details
    // get what is left between them.
    const FileNode& directory = view.current_directory;
    const std::size_t selected_before = selected_index;
    std::string path_part;  // of the details' path, selected by the user
    std::vector<DetailLine> details =
        details_lines(directory, selected_index, view.scanned_root, view.skipped_count);
    const ScrollMemory scrolled;
    const ImVec2 available = ImGui::GetContentRegionAvail();
    const float height = std::max(available.y, 1.0f);
    const PanelWidths widths = panel_widths(view, details, available.x, scrolled);
    // A child window given no width would fill the row: the narrowest a panel gets is 1 point,
    // taken from the treemap when the window is too narrow for all three.
    const float left = std::max(widths.left, 1.0f);
    const float centre = std::max(widths.centre, 1.0f);
    const float right = std::max(widths.right - (centre - widths.centre), 1.0f);

    std::optional<EntryMenuRequest> menu;
    panel("tree_panel", ImVec2(left, height), [&] {
        draw_tree_view(directory, view.survey, selected_index, requests.pending_navigation, menu,
                       focus);
    });
    ImGui::SameLine(0.0f, 0.0f);
    panel_edge(TREE_PANEL, left, height, 1.0f, TREE_PANEL.max_width);
    ImGui::SameLine(0.0f, 0.0f);
    panel(
        "details_panel", ImVec2(centre, height),
        [&] {
            // A click in the table this frame moved the selection, which the details follow.
            if (selected_index != selected_before) {
                details =
                    details_lines(directory, selected_index, view.scanned_root, view.skipped_count);
            }
            path_part = draw_details_panel(details);
            scrolled.storage->SetBool(scrolled.key, ImGui::GetScrollMaxY() > 0.0f);
        },
        SCROLLING_PANEL_FLAGS);
    ImGui::SameLine(0.0f, 0.0f);
    panel_edge(TREEMAP_PANEL, right, height, -1.0f, widths.right_room);
    ImGui::SameLine(0.0f, 0.0f);
    panel(TREEMAP_PANEL.id, ImVec2(right, height), [&] {
        const TileClick tile = draw_treemap_view(
            directory, selected_index, requests.pending_navigation, cache.treemap, treemap_image);
        if (tile != TileClick::None) focus.request(FocusStop::Table, false);
        if (tile == TileClick::Menu) menu = EntryMenuRequest{};
    });
    answer_entry_commands(directory, selected_index, menu, path_part, requests, focus);
}

}  // namespace tarvok::gui
