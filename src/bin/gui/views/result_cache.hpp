#pragma once

#include "treemap/treemap_scene.hpp"
#include "views/tree_view.hpp"

namespace tarvok::gui {

// What the result views keep between frames to avoid recomputing unchanged layouts.
struct ResultCache {
    TreeViewCache tree;
    TreemapScene treemap;
};

}  // namespace tarvok::gui
