#pragma once

#include <imgui.h>

#include <memory>
#include <vector>

#include "shell/panel_image.hpp"

namespace tarvok::gui {

// Whether a picture is kept.
enum class PictureWay {
    // In a framebuffer object with the picture's texture attached (OpenGL 3.0, or an older
    // context with the extension): the painting never touches the window, so it is right
    // whatever covers the window.
    Framebuffer,
    // No picture: the view draws tile by tile.
    None,
};

// A PanelImage kept in OpenGL textures: the picture, the size of the window, and the block of
// pixels. The picture is painted in a framebuffer object when the way given allows it and the
// context has them; without them, or after any OpenGL error while one is painted, there is no
// picture from then on and the view draws tile by tile. Pixels that fail to upload are not shown
// from then on. Construct, use and destroy it with the window's context current.
class GlPanelImage final : public PanelImage {
public:
    explicit GlPanelImage(PictureWay way = PictureWay::Framebuffer);
    ~GlPanelImage() override;
    GlPanelImage(const GlPanelImage&) = delete;
    GlPanelImage& operator=(const GlPanelImage&) = delete;

    [[nodiscard]] bool available() const override { return way_ != PictureWay::None; }
    void restart(ImU32 background) override;
    void paint(ImDrawList& list) override;
    [[nodiscard]] ImTextureID texture() const override;

    [[nodiscard]] bool shows_pixels() const override { return pixels_texture_ != 0; }
    void set_pixels(std::shared_ptr<const PixelBlock> block) override;
    [[nodiscard]] ImTextureID pixels_texture() const override;

    // Whether a picture is kept now.
    [[nodiscard]] PictureWay way() const { return way_; }

    // Uploads the pixels and paints what this frame handed over, leaving the framebuffer bound
    // (the window's) as it was: call it after ImGui::Render and before the window is drawn,
    // which shows them. False when something failed: the frame is not what it should be, and
    // the next one draws it tile by tile.
    bool render(const ImDrawData& window);

private:
    struct Framebuffer;

    bool upload_pixels();
    bool start_over(int width, int height);
    void paint_pending(const ImDrawData& window);

    PictureWay way_ = PictureWay::None;
    std::unique_ptr<Framebuffer> framebuffer_;
    unsigned texture_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool restart_ = false;
    ImU32 background_ = 0;
    std::vector<std::unique_ptr<ImDrawList>> pending_;
    std::size_t pending_count_ = 0;
    unsigned pixels_texture_ = 0;
    std::shared_ptr<const PixelBlock> pixels_;  // the block given last
    bool pixels_stale_ = false;                 // not yet in the texture
};

}  // namespace tarvok::gui
