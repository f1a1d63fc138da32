#pragma once

#include <imgui.h>

#include <memory>
#include <vector>

#include "shell/panel_image.hpp"

namespace tarvok::gui {

// How a picture is painted, from the best way to none.
enum class PictureWay {
    // Into a framebuffer object with the picture's texture attached (OpenGL 3.0): the painting
    // never touches the window, so it is right whatever covers the window.
    Framebuffer,
    // In the window's own back buffer, over the picture as it stood, then copied into the
    // texture: for contexts without framebuffer objects. A back buffer that cannot be read
    // (multisampled) fails the copy.
    BackBufferCopy,
    // No picture: the view draws directly.
    None,
};

// A PanelImage kept in OpenGL textures: the picture, the size of the window, and the block of
// pixels. Pictures are painted the best way the context offers, no better than the way given;
// any OpenGL error while one is painted ends pictures for good, and the view then draws
// directly. Pixels that fail to upload are not shown from then on. Construct, use and destroy
// it with the window's context current.
class GlPanelImage final : public PanelImage {
public:
    explicit GlPanelImage(PictureWay best = PictureWay::Framebuffer);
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

    // The way pictures are painted now.
    [[nodiscard]] PictureWay way() const { return way_; }

    // Uploads the pixels and paints what this frame handed over, leaving the framebuffer bound
    // (the window's) as it was: call it after ImGui::Render and before the window is cleared,
    // which then draws over whatever this left in it. False when something failed: the frame is
    // not what it should be, and the next one draws it another way.
    bool render(const ImDrawData& window);

private:
    struct PixelRect {
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;  // from the bottom, as OpenGL counts
    };
    struct Framebuffer;

    bool upload_pixels();
    void start_over(int width, int height);
    void start_over_in_framebuffer();
    void start_over_in_back_buffer();
    void paint_in_framebuffer(const ImDrawData& window);
    void paint_in_back_buffer(const ImDrawData& window, const PixelRect& reach);
    void render_pending(const ImDrawData& window, ImDrawList* under);
    [[nodiscard]] PixelRect pending_reach(const ImDrawData& window) const;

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
