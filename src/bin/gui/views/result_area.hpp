#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "shell/panel_image.hpp"
#include "survey/directory_survey.hpp"
#include "tree/file_node.hpp"
#include "views/result_cache.hpp"
#include "widgets/keyboard_focus.hpp"

namespace tarvok::gui {

// What the result views may ask for during a frame; the frame loop applies it after layout.
struct NavigationRequests {
    bool go_up_requested = false;
    std::optional<FileNode> pending_navigation;
};

// What the finished screen shows, derived by the frame loop under the shared-state lock.
struct ResultView {
    const FileNode& current_directory;
    // Of current_directory, measured with the font the frame draws in.
    const DirectorySurvey& survey;
    const FileNode& scanned_root;
    std::size_t skipped_count;
    const std::string& location_text;
    bool can_go_up;
};

// Lays out the location bar and the three panels (tree view, details, treemap) in the current
// window's remaining region, which the caller has already reduced by the bottom bar. The treemap
// is kept in `treemap_image` when given and available. While the table has the keyboard focus,
// Backspace or Alt+Up asks to go up as Go Up does, when Go Up is shown.
void draw_result_area(const ResultView& view, std::size_t& selected_index,
                      NavigationRequests& requests, ResultCache& cache, KeyboardFocus& focus,
                      PanelImage* treemap_image = nullptr);

}  // namespace tarvok::gui
