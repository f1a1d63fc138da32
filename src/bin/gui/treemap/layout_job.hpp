#pragma once

#include <imgui.h>
#include <toolkit_internals.hpp>

#include <memory>
#include <optional>

#include "shell/wake.hpp"
#include "tree/file_node.hpp"
#include "treemap/treemap_geometry.hpp"

namespace tarvok::gui {

// Lays out a treemap on a thread of its own, one at a time, so that a directory of a million
// entries never holds up a frame. The thread keeps the children list alive while it reads it,
// and rings `wake`, when given, once the geometry is ready to be taken.
class LayoutJob {
public:
    explicit LayoutJob(std::shared_ptr<Wake> wake = nullptr) : wake_(std::move(wake)) {}

    // Starts laying out `children` in `area`, the crowd painted for `scale` pixels per point
    // (at once, here, when no thread can be started). False while an earlier layout is still
    // running.
    bool start(const ChildList& children, const ImRect& area, ImVec2 scale);

    [[nodiscard]] bool running() const;

    // The geometry of the layout last started, once it is done (and only once).
    std::optional<TreemapGeometry> take();

    // Whether the layout last started was of `children` in `area` at `scale`.
    [[nodiscard]] bool made_for(const ChildList& children, const ImRect& area, ImVec2 scale) const;

private:
    struct Shared;

    std::shared_ptr<Wake> wake_;
    std::shared_ptr<Shared> shared_;
    ChildList::Watch list_;
    ImRect area_;
    ImVec2 scale_;
};

}  // namespace tarvok::gui
