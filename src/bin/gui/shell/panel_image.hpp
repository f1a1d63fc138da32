#pragma once

#include <imgui.h>

namespace tarvok::gui {

// A picture the renderer keeps from frame to frame, so that a view whose content rarely changes
// paints it once and then only shows it. The picture has the window's size in pixels and is
// painted in window coordinates with the window's own transform, so that a pixel of the picture
// is exactly the pixel the same drawing would give on the window itself. What is handed over
// during a frame is painted at the end of that frame, before the window is drawn.
class PanelImage {
public:
    virtual ~PanelImage() = default;

    // False where the renderer cannot keep pictures (no framebuffer objects): draw directly.
    [[nodiscard]] virtual bool available() const = 0;

    // Forgets the picture: at the end of this frame it is the window's size, cleared to the
    // opaque `background`, before anything handed over in this frame is painted on it.
    virtual void restart(ImU32 background) = 0;

    // Paints what `list` holds onto the picture, after everything handed over before. Takes the
    // list's command, vertex and index buffers and leaves it empty, to be reset before reuse.
    virtual void paint(ImDrawList& list) = 0;

    // The picture, for ImDrawList::AddImage, with the texture coordinates of picture_uv.
    [[nodiscard]] virtual ImTextureID texture() const = 0;
};

// Texture coordinates of the window position `pixel` (in pixels from the top left) on a picture
// of `size` pixels: images are stored bottom row first.
inline ImVec2 picture_uv(ImVec2 pixel, ImVec2 size) {
    return {pixel.x / size.x, 1.0f - pixel.y / size.y};
}

}  // namespace tarvok::gui
