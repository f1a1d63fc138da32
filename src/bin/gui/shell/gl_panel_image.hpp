#pragma once

#include <imgui.h>

#include <memory>
#include <vector>

#include "shell/panel_image.hpp"

namespace tarvok::gui {

// A PanelImage kept in an OpenGL texture the size of the window. What is handed over is drawn
// into the window's own back buffer by ImGui's OpenGL renderer, over the picture as it stood,
// and the pixels it reached are copied into the texture before the frame itself is drawn there.
// The picture's pixels are therefore exactly the window's, whatever its pixel format, and no
// framebuffer object is needed (OpenGL 1.1 does it). Construct, use and destroy it with the
// window's context current.
class GlPanelImage final : public PanelImage {
public:
    GlPanelImage();
    ~GlPanelImage() override;
    GlPanelImage(const GlPanelImage&) = delete;
    GlPanelImage& operator=(const GlPanelImage&) = delete;

    [[nodiscard]] bool available() const override { return texture_ != 0; }
    void restart(ImU32 background) override;
    void paint(ImDrawList& list) override;
    [[nodiscard]] ImTextureID texture() const override;

    // Paints what this frame handed over, in the framebuffer bound (the window's), which the
    // frame then draws over: call it after ImGui::Render and before the window is cleared.
    void render(const ImDrawData& window);

private:
    struct PixelRect {
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;  // from the bottom, as OpenGL counts
    };

    void start_over(int width, int height);
    void paint_pending(const ImDrawData& window, const PixelRect& reach);
    [[nodiscard]] PixelRect pending_reach(const ImDrawData& window) const;

    unsigned texture_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool restart_ = false;
    ImU32 background_ = 0;
    std::vector<std::unique_ptr<ImDrawList>> pending_;  // the first shows the picture
    std::size_t pending_count_ = 0;
};

}  // namespace tarvok::gui
