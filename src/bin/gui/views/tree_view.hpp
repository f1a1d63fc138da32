#pragma once

#include <cstddef>
#include <optional>

#include "tree/file_node.hpp"

namespace tarvok::gui {

// Widest cell contents of a directory's Name and Size columns, measured once per directory.
struct TreeViewCache {
    ChildList::Watch list;
    float font_size = 0.0f;
    float widest_name = 0.0f;
    float widest_size = 0.0f;
};

// "Tree View": the current directory's children as a Name / Size / Type table. A click on a
// Name cell selects the row, a double click on a directory's Name cell asks to enter it.
void draw_tree_view(const FileNode& directory, std::size_t& selected_index,
                    std::optional<FileNode>& pending_navigation, TreeViewCache& cache);

}  // namespace tarvok::gui
