#pragma once

#include <cstddef>
#include <optional>

#include "shell/panel_image.hpp"
#include "tree/file_node.hpp"
#include "treemap/treemap_scene.hpp"

namespace tarvok::gui {

inline constexpr const char* NO_ITEMS_TEXT = "No items to visualize";
inline constexpr const char* UNAVAILABLE_TEXT = "Treemap not available (too many tiny items)";
// Shown while the tiles of a large directory are laid out and painted; {} is the share done.
inline constexpr const char* DRAWING_TEXT = "Drawing the treemap\xE2\x80\xA6 %d%%";
inline constexpr const char* TIP_TEXT =
    "Tip: Click tiles in the treemap to select items in the tree.";

// What the pointer did to a tile in a frame.
enum class TileClick {
    None,
    Selected,  // a click or double click selected its entry
    Menu,      // a right click selected its entry and asks for the entry's menu
};

// "Treemap": the current directory's children as tiles sized by their bytes. A click on a
// tile selects its entry, a double click on a directory's tile asks to enter it, a right click
// selects it and asks for its menu, hovering a tile describes it. `scene` keeps the laid-out,
// painted tiles while nothing they show changes, in `image` when given and available.
TileClick draw_treemap_view(const FileNode& directory, std::size_t& selected_index,
                            std::optional<FileNode>& pending_navigation, TreemapScene& scene,
                            PanelImage* image = nullptr);

}  // namespace tarvok::gui
