#pragma once

#include <imgui.h>
#include <toolkit_internals.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarvok::gui {

// Finds the tile under a point without scanning every tile: each cell of a coarse grid lists
// the tiles that overlap it, in drawing order (ascending positions).
class TileGrid {
public:
    TileGrid() = default;
    TileGrid(const std::vector<ImRect>& rects, const ImRect& area);

    // Position (in `rects`) of the last rectangle that contains `point`, edges included.
    [[nodiscard]] std::optional<std::size_t> topmost_at(ImVec2 point,
                                                        const std::vector<ImRect>& rects) const;

    // Positions (in `rects`, ascending) below `end` of the rectangles that come within `margin`
    // of `region`.
    [[nodiscard]] std::vector<std::uint32_t> near(const ImRect& region, float margin,
                                                  const std::vector<ImRect>& rects,
                                                  std::size_t end = SIZE_MAX) const;

private:
    struct CellSpan {
        int x0, y0, x1, y1;
    };
    [[nodiscard]] CellSpan cells_of(const ImRect& r) const;

    ImRect area_;
    int columns_ = 0;
    int rows_ = 0;
    ImVec2 cell_size_;
    std::vector<std::uint32_t> cell_start_;  // columns_ * rows_ + 1 offsets into tiles_
    std::vector<std::uint32_t> tiles_;
};

}  // namespace tarvok::gui
