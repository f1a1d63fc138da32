#pragma once

#include <imgui.h>

#include <memory>
#include <vector>

#include "shell/panel_image.hpp"

namespace tarvok::gui {

// A PanelImage in an OpenGL framebuffer object, painted by ImGui's OpenGL renderer with the
// window's own transform. Framebuffer objects come with OpenGL 3.0; below that it is not
// available. Construct and destroy it with the window's context current.
class GlPanelImage final : public PanelImage {
public:
    GlPanelImage();
    ~GlPanelImage() override;
    GlPanelImage(const GlPanelImage&) = delete;
    GlPanelImage& operator=(const GlPanelImage&) = delete;

    [[nodiscard]] bool available() const override { return framebuffer_ != 0; }
    void restart(ImU32 background) override;
    void paint(ImDrawList& list) override;
    [[nodiscard]] ImTextureID texture() const override;

    // Paints what this frame handed over, for the window about to be drawn from `window`.
    void render(const ImDrawData& window);

private:
    struct Functions;

    void resize(int width, int height);
    void clear();
    void paint_pending(const ImDrawData& window);

    std::unique_ptr<Functions> gl_;
    unsigned framebuffer_ = 0;
    unsigned texture_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool restart_ = false;
    ImU32 background_ = 0;
    std::vector<std::unique_ptr<ImDrawList>> pending_;
    std::size_t pending_count_ = 0;
};

}  // namespace tarvok::gui
