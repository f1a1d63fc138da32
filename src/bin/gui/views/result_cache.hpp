#pragma once

#include "treemap/treemap_scene.hpp"

namespace tarvok::gui {

// What the result views keep between frames to avoid recomputing unchanged layouts.
struct ResultCache {
    TreemapScene treemap;
};

}  // namespace tarvok::gui
