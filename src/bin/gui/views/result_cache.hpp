#pragma once

#include <memory>

#include "shell/wake.hpp"
#include "treemap/treemap_scene.hpp"

namespace tarvok::gui {

// What the result views keep between frames to avoid recomputing unchanged layouts; `wake` is
// rung by the work they do beside the frames.
struct ResultCache {
    ResultCache() = default;
    explicit ResultCache(std::shared_ptr<Wake> wake) : treemap(std::move(wake)) {}

    TreemapScene treemap;
};

}  // namespace tarvok::gui
