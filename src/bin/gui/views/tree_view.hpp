#pragma once

#include <cstddef>
#include <optional>

#include "tree/file_node.hpp"
#include "views/keyboard_focus.hpp"

namespace tarvok::gui {

// Widest cell contents of a directory's columns, measured once per directory and font size.
struct TreeViewCache {
    ChildList::Watch list;
    float font_size = 0.0f;
    float widest_name = 0.0f;
    float widest_size = 0.0f;
    float widest_type = 0.0f;
};

// Width of panel content the tree view needs to show every cell of `directory` whole: Name and
// Size at the widths the user left them (their initial widths before), none narrower than its
// widest cell, Type as wide as "Directory", and the vertical scroll bar. Called on the frame's
// thread before the panel holding the view is laid out, so that the panel can make room.
float tree_view_width(const FileNode& directory, TreeViewCache& cache);

// "Tree View": the current directory's children as a Name / Size / Type table. A click on a
// Name cell selects the row, a double click on a directory's Name cell asks to enter it. Columns
// wider together than the panel scroll sideways; no cell is ever cut. While the table has the
// keyboard focus, the arrow keys, Page Up, Page Down, Home and End move the selection, scrolling
// its row into view, and Enter on a directory asks to enter it.
void draw_tree_view(const FileNode& directory, std::size_t& selected_index,
                    std::optional<FileNode>& pending_navigation, TreeViewCache& cache,
                    KeyboardFocus& focus);

}  // namespace tarvok::gui
