#include "shell/gl_panel_image.hpp"

// Framebuffer functions are looked up at run time: Windows' opengl32 exports OpenGL 1.1 only.
#define GLFW_INCLUDE_GLEXT
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_opengl3.h>

#include <cstdio>

namespace tarvok::gui {

struct GlPanelImage::Functions {
    PFNGLGENFRAMEBUFFERSPROC gen_framebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC delete_framebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bind_framebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC framebuffer_texture_2d = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC check_framebuffer_status = nullptr;

    [[nodiscard]] bool loaded() const {
        return gen_framebuffers != nullptr && delete_framebuffers != nullptr &&
               bind_framebuffer != nullptr && framebuffer_texture_2d != nullptr &&
               check_framebuffer_status != nullptr;
    }
};

namespace {

template <class F>
F lookup(const char* name) {
    return reinterpret_cast<F>(glfwGetProcAddress(name));
}

// Framebuffer objects are core from OpenGL 3.0; an older context may offer them as an extension
// with other semantics, and is left to direct drawing.
bool has_framebuffer_objects() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    return version != nullptr && std::sscanf(version, "%d", &major) == 1 && major >= 3;
}

GLuint bound_framebuffer() {
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return static_cast<GLuint>(bound);
}

// Texture parameters and storage, with the caller's texture binding kept.
void define_texture(GLuint texture, int width, int height) {
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture);
    // One texel per window pixel, copied as it is.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

}  // namespace

GlPanelImage::GlPanelImage() : gl_(std::make_unique<Functions>()) {
    if (!has_framebuffer_objects()) return;
    gl_->gen_framebuffers = lookup<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers");
    gl_->delete_framebuffers = lookup<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers");
    gl_->bind_framebuffer = lookup<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
    gl_->framebuffer_texture_2d = lookup<PFNGLFRAMEBUFFERTEXTURE2DPROC>("glFramebufferTexture2D");
    gl_->check_framebuffer_status =
        lookup<PFNGLCHECKFRAMEBUFFERSTATUSPROC>("glCheckFramebufferStatus");
    if (!gl_->loaded()) return;

    glGenTextures(1, &texture_);
    define_texture(texture_, 1, 1);
    width_ = 1;
    height_ = 1;
    const GLuint previous = bound_framebuffer();
    gl_->gen_framebuffers(1, &framebuffer_);
    gl_->bind_framebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl_->framebuffer_texture_2d(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    const bool complete = gl_->check_framebuffer_status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl_->bind_framebuffer(GL_FRAMEBUFFER, previous);
    if (!complete) {
        gl_->delete_framebuffers(1, &framebuffer_);
        framebuffer_ = 0;
    }
}

GlPanelImage::~GlPanelImage() {
    if (framebuffer_ != 0) gl_->delete_framebuffers(1, &framebuffer_);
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
    if (available() && width > 0 && height > 0 && (restart_ || pending_count_ > 0)) {
        const GLuint previous = bound_framebuffer();
        gl_->bind_framebuffer(GL_FRAMEBUFFER, framebuffer_);
        if (restart_) {
            resize(width, height);
            clear();
        }
        // Painting a picture made for another window size would put its pixels elsewhere.
        if (width == width_ && height == height_) paint_pending(window);
        gl_->bind_framebuffer(GL_FRAMEBUFFER, previous);
    }
    restart_ = false;
    for (std::size_t i = 0; i < pending_count_; ++i) pending_[i]->_ResetForNewFrame();
    pending_count_ = 0;
}

void GlPanelImage::resize(int width, int height) {
    if (width == width_ && height == height_) return;
    define_texture(texture_, width, height);
    gl_->framebuffer_texture_2d(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    width_ = width;
    height_ = height;
}

void GlPanelImage::clear() {
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    const ImVec4 c = ImGui::ColorConvertU32ToFloat4(background_);
    glClearColor(c.x, c.y, c.z, 1.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT);
    if (scissor == GL_TRUE) glEnable(GL_SCISSOR_TEST);
}

// The renderer draws these lists as it draws the window: same transform, blending and
// clipping, into the picture instead of the window.
void GlPanelImage::paint_pending(const ImDrawData& window) {
    if (pending_count_ == 0) return;
    std::vector<ImDrawList*> lists;
    ImDrawData data;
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
    // Colours blend as on the window, whose alpha plays no part; the picture's alpha stays
    // opaque, so that showing it replaces the window's pixels instead of blending with them.
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    ImGui_ImplOpenGL3_RenderDrawData(&data);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
}

}  // namespace tarvok::gui
