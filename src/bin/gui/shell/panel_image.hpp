#pragma once

#include <imgui.h>

#include <memory>

#include "shell/pixel_block.hpp"

namespace tarvok::gui {

// A picture the renderer keeps from frame to frame, so that a view whose content rarely changes
// paints it once and then only shows it. The picture has the window's size in pixels and is
// painted in window coordinates with the window's own transform, so that a pixel of the picture
// is exactly the pixel the same drawing would give on the window itself. What is handed over
// during a frame is painted at the end of that frame, before the window is drawn.
//
// Beside it the renderer keeps one block of pixels worked out on the CPU, as a texture of its
// own: drawing it costs one rectangle, however much was painted into it. Both the picture and
// the window itself may draw it.
//
// All of it is used on the thread that draws the window, between two frames' ends.
class PanelImage {
public:
    virtual ~PanelImage() = default;

    // False where the renderer cannot keep pictures, or could not keep this one: draw directly.
    [[nodiscard]] virtual bool available() const = 0;

    // Forgets the picture: at the end of this frame it is the window's size, cleared to the
    // opaque `background`, before anything handed over in this frame is painted on it.
    virtual void restart(ImU32 background) = 0;

    // Paints what `list` holds onto the picture, after everything handed over before. Takes the
    // list's command, vertex and index buffers and leaves it empty, to be reset before reuse.
    virtual void paint(ImDrawList& list) = 0;

    // The picture, for ImDrawList::AddImage, with the texture coordinates of picture_uv.
    [[nodiscard]] virtual ImTextureID texture() const = 0;

    // False where the renderer could not take a block of pixels: draw what it holds another way.
    [[nodiscard]] virtual bool shows_pixels() const = 0;

    // From the end of this frame on, before anything handed over in it is painted, the pixel
    // texture holds `block` (the one last given). Keeps the block until another replaces it, and
    // uploads it once.
    virtual void set_pixels(std::shared_ptr<const PixelBlock> block) = 0;

    // The block of pixels, for draw_pixels.
    [[nodiscard]] virtual ImTextureID pixels_texture() const = 0;
};

// Texture coordinates of the window position `pixel` (in pixels from the top left) on a picture
// of `size` pixels: images are stored bottom row first.
inline ImVec2 picture_uv(ImVec2 pixel, ImVec2 size) {
    return {pixel.x / size.x, 1.0f - pixel.y / size.y};
}

// Lays `block`, held by `texture`, over the window pixels it belongs to, a texel on each pixel
// (`scale` is pixels per point), blended by its alpha as everything else is.
inline void draw_pixels(ImDrawList& dl, ImTextureID texture, const PixelBlock& block,
                        ImVec2 scale) {
    if (block.empty()) return;
    const auto point = [&](int x, int y) {
        return ImVec2(static_cast<float>(x) / scale.x, static_cast<float>(y) / scale.y);
    };
    dl.AddImage(texture, point(block.x, block.y),
                point(block.x + block.width, block.y + block.height), ImVec2(0.0f, 0.0f),
                ImVec2(1.0f, 1.0f));
}

}  // namespace tarvok::gui
