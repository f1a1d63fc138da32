#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "shell/panel_image.hpp"
#include "survey/directory_survey.hpp"
#include "tree/file_node.hpp"
#include "views/entry_menu.hpp"
#include "views/result_cache.hpp"
#include "widgets/keyboard_focus.hpp"

namespace tarvok::gui {

// What the result views may ask for during a frame; the frame loop applies it after layout.
struct NavigationRequests {
    bool go_up_requested = false;
    std::optional<FileNode> pending_navigation;
    // Display text for the clipboard: the selected entry's full path, or the part of it the
    // user selected in the details.
    std::optional<std::string> copy_text;
    // Open or Show in File Manager, on the selected entry.
    std::optional<EntryCommand> entry_command;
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
// is kept in `treemap_image` when given and available. Where Go Up is shown, the mouse's back
// button asks to go up as it does, and so do Backspace and Alt+Up while the table has the
// keyboard focus. A right click on a row or a tile (or the Menu key or Shift+F10 on the table)
// opens the selected entry's menu; Ctrl+C (or Ctrl+Insert) copies the part of the details' path
// the user selected, else the selected entry's path while the table has the focus or nothing
// has. A click on a tile gives the table the focus, as a click on a row does.
void draw_result_area(const ResultView& view, std::size_t& selected_index,
                      NavigationRequests& requests, ResultCache& cache, KeyboardFocus& focus,
                      PanelImage* treemap_image = nullptr);

}  // namespace tarvok::gui
