#include "shell/gl_panel_image.hpp"

// Windows' OpenGL headers stop at 1.1; glext.h names what came after (CLAMP_TO_EDGE, 1.2).
#define GLFW_INCLUDE_GLEXT
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cstdint>

namespace tarvok::gui {
namespace {

// Runs `work` with `texture` bound, and the caller's binding back afterwards.
template <class Work>
void with_texture(GLuint texture, Work&& work) {
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture);
    work();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

// Storage for a picture. Without an alpha channel every texel reads as opaque, so showing the
// picture replaces the window's pixels with its own instead of blending with them.
void define_texture(GLuint texture, int width, int height) {
    with_texture(texture, [&] {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                     nullptr);
    });
}

}  // namespace

GlPanelImage::GlPanelImage() {
    glGenTextures(1, &texture_);
    if (texture_ == 0) return;
    with_texture(texture_, [] {
        // One texel per window pixel, copied as it is.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    });
}

GlPanelImage::~GlPanelImage() {
    if (texture_ != 0) glDeleteTextures(1, &texture_);
}

void GlPanelImage::restart(ImU32 background) {
    restart_ = true;
    background_ = background;
    pending_count_ = 0;
}

void GlPanelImage::paint(ImDrawList& list) {
    if (pending_count_ == pending_.size()) {
        pending_.push_back(std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData()));
    }
    ImDrawList& kept = *pending_[pending_count_++];
    kept.CmdBuffer.swap(list.CmdBuffer);
    kept.VtxBuffer.swap(list.VtxBuffer);
    kept.IdxBuffer.swap(list.IdxBuffer);
    list.CmdBuffer.resize(0);
    list.VtxBuffer.resize(0);
    list.IdxBuffer.resize(0);
}

ImTextureID GlPanelImage::texture() const {
    return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture_));
}

void GlPanelImage::render(const ImDrawData& window) {
    const auto width = static_cast<int>(window.DisplaySize.x * window.FramebufferScale.x);
    const auto height = static_cast<int>(window.DisplaySize.y * window.FramebufferScale.y);
    if (available() && width > 0 && height > 0) {
        if (restart_) start_over(width, height);
        // Painting a picture made for another window size would put its pixels elsewhere.
        if (pending_count_ > 0 && width == width_ && height == height_) {
            const PixelRect reach = pending_reach(window);
            if (reach.x1 > reach.x0 && reach.y1 > reach.y0) paint_pending(window, reach);
        }
    }
    restart_ = false;
    for (std::size_t i = 0; i < pending_count_; ++i) pending_[i]->_ResetForNewFrame();
    pending_count_ = 0;
}

// The picture begins as the background everywhere: cleared in the window, copied from there.
void GlPanelImage::start_over(int width, int height) {
    if (width != width_ || height != height_) define_texture(texture_, width, height);
    width_ = width;
    height_ = height;
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    const ImVec4 c = ImGui::ColorConvertU32ToFloat4(background_);
    glClearColor(c.x, c.y, c.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (scissor == GL_TRUE) glEnable(GL_SCISSOR_TEST);
    with_texture(texture_,
                 [&] { glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height); });
}

// The window pixels the pending commands can reach: their clip rectangles as the renderer turns
// them into scissor boxes (truncating corner and extent), all together.
GlPanelImage::PixelRect GlPanelImage::pending_reach(const ImDrawData& window) const {
    PixelRect reach{width_, height_, 0, 0};
    const ImVec2 off = window.DisplayPos;
    const ImVec2 k = window.FramebufferScale;
    for (std::size_t i = 0; i < pending_count_; ++i) {
        for (const ImDrawCmd& cmd : pending_[i]->CmdBuffer) {
            const ImVec4& r = cmd.ClipRect;
            const ImVec2 min((r.x - off.x) * k.x, (r.y - off.y) * k.y);
            const ImVec2 max((r.z - off.x) * k.x, (r.w - off.y) * k.y);
            if (cmd.ElemCount == 0 || max.x <= min.x || max.y <= min.y) continue;
            const auto x = static_cast<int>(min.x);
            const auto y = static_cast<int>(static_cast<float>(height_) - max.y);
            reach.x0 = std::min(reach.x0, x);
            reach.y0 = std::min(reach.y0, y);
            reach.x1 = std::max(reach.x1, x + static_cast<int>(max.x - min.x));
            reach.y1 = std::max(reach.y1, y + static_cast<int>(max.y - min.y));
        }
    }
    return {std::max(reach.x0, 0), std::max(reach.y0, 0), std::min(reach.x1, width_),
            std::min(reach.y1, height_)};
}

// The picture as it stands goes back into the window over the pixels reached, the lists are
// drawn over it exactly as the window draws itself, and those pixels return to the picture.
void GlPanelImage::paint_pending(const ImDrawData& window, const PixelRect& reach) {
    ImDrawList shown(ImGui::GetDrawListSharedData());
    shown._ResetForNewFrame();
    const ImVec2 k = window.FramebufferScale;
    shown.PushClipRect(window.DisplayPos, ImVec2(window.DisplayPos.x + window.DisplaySize.x,
                                                 window.DisplayPos.y + window.DisplaySize.y));
    const ImVec2 size(static_cast<float>(width_), static_cast<float>(height_));
    const ImVec2 top_left(static_cast<float>(reach.x0), static_cast<float>(height_ - reach.y1));
    const ImVec2 bottom_right(static_cast<float>(reach.x1), static_cast<float>(height_ - reach.y0));
    shown.AddImage(
        texture(),
        ImVec2(window.DisplayPos.x + top_left.x / k.x, window.DisplayPos.y + top_left.y / k.y),
        ImVec2(window.DisplayPos.x + bottom_right.x / k.x,
               window.DisplayPos.y + bottom_right.y / k.y),
        picture_uv(top_left, size), picture_uv(bottom_right, size));

    std::vector<ImDrawList*> lists{&shown};
    ImDrawData data;
    data.TotalVtxCount = shown.VtxBuffer.Size;
    data.TotalIdxCount = shown.IdxBuffer.Size;
    for (std::size_t i = 0; i < pending_count_; ++i) {
        lists.push_back(pending_[i].get());
        data.TotalVtxCount += pending_[i]->VtxBuffer.Size;
        data.TotalIdxCount += pending_[i]->IdxBuffer.Size;
    }
    data.Valid = true;
    data.CmdLists = lists.data();
    data.CmdListsCount = static_cast<int>(lists.size());
    data.DisplayPos = window.DisplayPos;
    data.DisplaySize = window.DisplaySize;
    data.FramebufferScale = window.FramebufferScale;
    ImGui_ImplOpenGL3_RenderDrawData(&data);
    with_texture(texture_, [&] {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, reach.x0, reach.y0, reach.x0, reach.y0,
                            reach.x1 - reach.x0, reach.y1 - reach.y0);
    });
}

}  // namespace tarvok::gui
