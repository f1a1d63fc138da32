#pragma once

// A directory's entries as assistive technologies are shown them: the tree view's rows, with
// their Name, Size and Type cells, and the treemap's tiles, each named by its entry's name and
// size. The entries are shared with the directory (copying a list is O(1)), so they can be read
// between frames whatever the frame did to the navigation; names are whole, as a screen reader
// is told them, and without the icons the cells begin with.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "access/access_tree.hpp"
#include "tree/file_node.hpp"

namespace tarvok::gui {

inline const std::vector<std::string> ENTRY_COLUMNS = {"Name", "Size", "Type"};

// Where the tree view's rows lie: row i's top is `first_top` plus i row heights, its cells
// between the column edges, and only what lies within `visible` is in view.
struct RowPlaces {
    float first_top = 0.0f;
    float row_height = 0.0f;
    std::array<float, 4> column_edges{};
    AccessRect visible;
};

// The rows of `directory`'s table.
std::shared_ptr<const AccessItems> entry_rows(const FileNode& directory, const RowPlaces& places);

// The treemap's tiles of `directory`: its first `tiles` entries (those the layout gave a tile),
// tile i at `rects[i]` where that is given.
std::shared_ptr<const AccessItems> entry_tiles(const FileNode& directory, std::size_t tiles,
                                               std::vector<AccessRect> rects);

// A tile's name: its entry's name and size, "docs, 4.00 KB".
std::string tile_name(const FileNode& entry);

}  // namespace tarvok::gui
