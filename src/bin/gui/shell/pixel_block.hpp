#pragma once

#include <cstdint>
#include <vector>

namespace tarvok::gui {

// A block of window pixels worked out on the CPU, to be laid over what the window drew before:
// `width` x `height` pixels whose top left is pixel (`x`, `y`) of the window, counted from its
// top left. Each pixel is RGBA, 8 bits each, red in the lowest byte (as IM_COL32 packs them),
// not premultiplied; rows run from the top.
struct PixelBlock {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    [[nodiscard]] bool empty() const { return width <= 0 || height <= 0; }
};

}  // namespace tarvok::gui
