#include "shell/gl_panel_image.hpp"

// Windows' OpenGL headers stop at 1.1; glext.h names what came after (CLAMP_TO_EDGE, 1.2, and
// framebuffer objects, 3.0, whose entry points are looked up at run time).
#define GLFW_INCLUDE_GLEXT
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_opengl3.h>

#include <cstdint>

namespace tarvok::gui {
namespace {

// Errors are flags that stay raised until read, and a lost context raises one on every call:
// reading stops after a few.
constexpr int MOST_ERRORS_READ = 16;

// Clears errors left by earlier drawing, which are not this picture's.
void clear_errors() {
    for (int i = 0; i < MOST_ERRORS_READ && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// Whether nothing failed since the errors were last cleared; clears them.
bool no_errors() {
    bool none = true;
    for (int i = 0; i < MOST_ERRORS_READ && glGetError() != GL_NO_ERROR; ++i) none = false;
    return none;
}

// Runs `work` with `texture` bound, and the caller's binding back afterwards.
template <class Work>
void with_texture(GLuint texture, Work&& work) {
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture);
    work();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

// A texture shown a texel per window pixel, copied as it is.
GLuint make_texture() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0) return 0;
    with_texture(texture, [] {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    });
    return texture;
}

// Storage for a picture, in a format a framebuffer object can render to. The picture is cleared
// opaque, and ImGui's blending keeps the alpha of an opaque pixel at one, so showing it replaces
// the window's pixels with its own instead of blending with them.
void define_texture(GLuint texture, int width, int height) {
    with_texture(texture, [&] {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
    });
}

// Clears the framebuffer bound to `background`, everywhere.
void clear_to(ImU32 background) {
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    const ImVec4 c = ImGui::ColorConvertU32ToFloat4(background);
    glClearColor(c.x, c.y, c.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (scissor == GL_TRUE) glEnable(GL_SCISSOR_TEST);
}

// Framebuffer objects are core from OpenGL 3.0 on and an extension before; a context older
// than 3.0 has no GL_MAJOR_VERSION and leaves `major` as it was.
bool context_has_framebuffers() {
    GLint major = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    clear_errors();
    return major >= 3 || glfwExtensionSupported("GL_ARB_framebuffer_object") == GLFW_TRUE;
}

template <class F>
F entry_point(const char* name) {
    return reinterpret_cast<F>(glfwGetProcAddress(name));
}

}  // namespace

// A framebuffer object with the picture's texture as its colour.
struct GlPanelImage::Framebuffer {
    PFNGLGENFRAMEBUFFERSPROC generate = entry_point<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers");
    PFNGLDELETEFRAMEBUFFERSPROC remove =
        entry_point<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers");
    PFNGLBINDFRAMEBUFFERPROC bind = entry_point<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
    PFNGLFRAMEBUFFERTEXTURE2DPROC attach =
        entry_point<PFNGLFRAMEBUFFERTEXTURE2DPROC>("glFramebufferTexture2D");
    PFNGLCHECKFRAMEBUFFERSTATUSPROC status =
        entry_point<PFNGLCHECKFRAMEBUFFERSTATUSPROC>("glCheckFramebufferStatus");
    GLuint name = 0;
    GLint drawn_before = 0;  // the bindings to go back to
    GLint read_before = 0;

    // None where the context has no framebuffer objects.
    static std::unique_ptr<Framebuffer> make() {
        if (!context_has_framebuffers()) return nullptr;
        auto f = std::make_unique<Framebuffer>();
        if (f->generate == nullptr || f->remove == nullptr || f->bind == nullptr ||
            f->attach == nullptr || f->status == nullptr) {
            return nullptr;
        }
        f->generate(1, &f->name);
        if (f->name == 0) return nullptr;
        return f;
    }
    ~Framebuffer() {
        if (name != 0) remove(1, &name);
    }
    Framebuffer() = default;
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

    void enter() {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn_before);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_before);
        bind(GL_FRAMEBUFFER, name);
    }
    void leave() const {
        bind(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawn_before));
        bind(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_before));
    }
    // Whether `texture` can be painted into through it.
    bool attach_texture(GLuint texture) {
        enter();
        attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        const bool complete = status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        leave();
        return complete;
    }
};

GlPanelImage::GlPanelImage(PictureWay way) {
    pixels_texture_ = make_texture();
    if (way == PictureWay::None) return;
    framebuffer_ = Framebuffer::make();
    if (!framebuffer_) return;
    texture_ = make_texture();
    if (texture_ != 0) way_ = PictureWay::Framebuffer;
}

GlPanelImage::~GlPanelImage() {
    framebuffer_.reset();
    if (texture_ != 0) glDeleteTextures(1, &texture_);
    if (pixels_texture_ != 0) glDeleteTextures(1, &pixels_texture_);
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

void GlPanelImage::set_pixels(std::shared_ptr<const PixelBlock> block) {
    if (block == pixels_) return;
    pixels_ = std::move(block);
    pixels_stale_ = true;
}

ImTextureID GlPanelImage::pixels_texture() const {
    return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(pixels_texture_));
}

bool GlPanelImage::render(const ImDrawData& window) {
    bool ok = upload_pixels();
    const auto width = static_cast<int>(window.DisplaySize.x * window.FramebufferScale.x);
    const auto height = static_cast<int>(window.DisplaySize.y * window.FramebufferScale.y);
    if (available() && width > 0 && height > 0) {
        clear_errors();
        const bool started = !restart_ || start_over(width, height);
        // Painting a picture made for another window size would put its pixels elsewhere.
        if (started && pending_count_ > 0 && width == width_ && height == height_) {
            paint_pending(window);
        }
        // From now on the view draws tile by tile.
        if (!no_errors() || !started) {
            way_ = PictureWay::None;
            ok = false;
        }
    }
    restart_ = false;
    for (std::size_t i = 0; i < pending_count_; ++i) pending_[i]->_ResetForNewFrame();
    pending_count_ = 0;
    return ok;
}

bool GlPanelImage::upload_pixels() {
    if (!pixels_stale_ || pixels_texture_ == 0) return true;
    pixels_stale_ = false;
    if (!pixels_ || pixels_->empty()) return true;
    clear_errors();
    GLint alignment = 4;
    GLint row_length = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &row_length);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    with_texture(pixels_texture_, [&] {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels_->width, pixels_->height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels_->pixels.data());
    });
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, row_length);
    if (no_errors()) return true;
    // Too large for a texture, or no memory left for one: not shown from now on.
    glDeleteTextures(1, &pixels_texture_);
    pixels_texture_ = 0;
    return false;
}

// The picture begins as the background everywhere. False when the framebuffer cannot take it.
bool GlPanelImage::start_over(int width, int height) {
    if (width != width_ || height != height_) {
        define_texture(texture_, width, height);
        if (!framebuffer_->attach_texture(texture_)) return false;
    }
    width_ = width;
    height_ = height;
    framebuffer_->enter();
    clear_to(background_);
    framebuffer_->leave();
    return true;
}

// The lists are drawn over the picture exactly as the window draws itself, with its transform.
void GlPanelImage::paint_pending(const ImDrawData& window) {
    std::vector<ImDrawList*> lists;
    ImDrawData data;
    for (std::size_t i = 0; i < pending_count_; ++i) {
        lists.push_back(pending_[i].get());
        data.TotalVtxCount += pending_[i]->VtxBuffer.Size;
        data.TotalIdxCount += pending_[i]->IdxBuffer.Size;
    }
    data.Valid = true;
    for (ImDrawList* list : lists) data.CmdLists.push_back(list);
    data.CmdListsCount = static_cast<int>(lists.size());
    data.DisplayPos = window.DisplayPos;
    data.DisplaySize = window.DisplaySize;
    data.FramebufferScale = window.FramebufferScale;
    framebuffer_->enter();
    ImGui_ImplOpenGL3_RenderDrawData(&data);
    framebuffer_->leave();
}

}  // namespace tarvok::gui
