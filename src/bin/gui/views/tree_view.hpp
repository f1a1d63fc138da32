#pragma once

#include <cstddef>
#include <optional>

#include "survey/directory_survey.hpp"
#include "tree/file_node.hpp"
#include "views/entry_menu.hpp"
#include "widgets/keyboard_focus.hpp"

namespace tarvok::gui {

// Width of panel content the tree view needs to show every cell whole: Name and Size at the
// widths the user left them (their initial widths before), none narrower than its widest cell as
// `survey` (of the directory shown) measured it, Type as wide as "Directory", and the vertical
// scroll bar. Called before the panel holding the view is laid out, so that the panel can make
// room.
float tree_view_width(const DirectorySurvey& survey);

// "Tree View": the current directory's children as a Name / Size / Type table. A click on a
// Name cell selects the row, a double click on a directory's Name cell asks to enter it. Columns
// wider together than the panel scroll sideways; no cell is ever cut. While the table has the
// keyboard focus, the arrow keys, Page Up, Page Down, Home and End move the selection, scrolling
// its row into view, and Enter on a directory asks to enter it. A right click on a Name cell
// selects the row and asks for its menu at the pointer; the Menu key or Shift+F10 asks for the
// selected row's menu beside the row while the table has the focus.
void draw_tree_view(const FileNode& directory, const DirectorySurvey& survey,
                    std::size_t& selected_index, std::optional<FileNode>& pending_navigation,
                    std::optional<EntryMenuRequest>& menu, KeyboardFocus& focus);

}  // namespace tarvok::gui
