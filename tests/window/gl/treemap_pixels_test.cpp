// The treemap kept as a picture must look exactly like the treemap drawn tile by tile: the whole
// result screen is drawn both ways through the real OpenGL renderer into an offscreen stand-in
// for the window and read back, at 1 and 2 pixels per point, for selections of large, small and
// tiny tiles and none, with the selection moved around on one picture.
#define GLFW_INCLUDE_GLEXT
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_opengl3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "result_fixture.hpp"
#include "shell/gl_panel_image.hpp"
#include "text/fonts.hpp"
#include "treemap/tile_grid.hpp"
#include "treemap/treemap_picture.hpp"
#include "views/theme.hpp"

namespace {

using tarvok::gui::GlPanelImage;

// A hidden window for its OpenGL 3.3 context, with ImGui and its OpenGL renderer.
class GlContext {
public:
    GlContext() {
        if (glfwInit() == GLFW_FALSE) return;
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
        window_ = glfwCreateWindow(64, 64, "pixels", nullptr, nullptr);
        if (window_ == nullptr) return;
        glfwMakeContextCurrent(window_);
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        tarvok::gui::apply_theme(ImGui::GetStyle());
        renderer_ = ImGui_ImplOpenGL3_Init("#version 150");
    }
    ~GlContext() {
        if (renderer_) ImGui_ImplOpenGL3_Shutdown();
        if (ImGui::GetCurrentContext() != nullptr) ImGui::DestroyContext();
        if (window_ != nullptr) glfwDestroyWindow(window_);
        glfwTerminate();
    }
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    [[nodiscard]] bool ready() const { return renderer_; }

    // The program's fonts rasterised for `scale` pixels per point, on the renderer.
    static void use_scale(float scale) {
        ImGuiIO& io = ImGui::GetIO();
        tarvok::gui::install_fonts(io, scale);
        io.DisplaySize = ImVec2(1000.0f, 700.0f);
        io.DisplayFramebufferScale = ImVec2(scale, scale);
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }

private:
    GLFWwindow* window_ = nullptr;
    bool renderer_ = false;
};

// An offscreen framebuffer the size of the window in pixels, standing in for the window's own.
class Target {
public:
    Target(int width, int height) : width_(width), height_(height) {
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        gen_framebuffers()(1, &framebuffer_);
        bind();
        attach()(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    }
    ~Target() {
        delete_framebuffers()(1, &framebuffer_);
        glDeleteTextures(1, &texture_);
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    void bind() const { bind_framebuffer()(GL_FRAMEBUFFER, framebuffer_); }

    [[nodiscard]] std::vector<std::uint32_t> pixels() const {
        bind();
        std::vector<std::uint32_t> out(static_cast<std::size_t>(width_) *
                                       static_cast<std::size_t>(height_));
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        return out;
    }

    [[nodiscard]] int width() const { return width_; }

private:
    template <class F>
    static F get(const char* name) {
        return reinterpret_cast<F>(glfwGetProcAddress(name));
    }
    static PFNGLGENFRAMEBUFFERSPROC gen_framebuffers() {
        return get<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers");
    }
    static PFNGLDELETEFRAMEBUFFERSPROC delete_framebuffers() {
        return get<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers");
    }
    static PFNGLBINDFRAMEBUFFERPROC bind_framebuffer() {
        return get<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
    }
    static PFNGLFRAMEBUFFERTEXTURE2DPROC attach() {
        return get<PFNGLFRAMEBUFFERTEXTURE2DPROC>("glFramebufferTexture2D");
    }

    int width_;
    int height_;
    GLuint texture_ = 0;
    GLuint framebuffer_ = 0;
};

// One frame of the result screen, drawn as the shell draws the window, into `target`.
void frame(ResultFixture& f, GlPanelImage& image, const Target& target) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    f.draw();
    ImGui::Render();
    ImDrawData& data = *ImGui::GetDrawData();
    target.bind();
    image.render(data);
    target.bind();
    glViewport(0, 0, target.width(),
               static_cast<int>(data.DisplaySize.y * data.FramebufferScale.y));
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(&data);
}

// Frames until the treemap is on screen, then two more for the layout to settle.
std::vector<std::uint32_t> drawn(ResultFixture& f, GlPanelImage& image, const Target& target) {
    for (int i = 0; i < 600 && !f.cache.treemap.shown(); ++i) frame(f, image, target);
    EXPECT_TRUE(f.cache.treemap.shown());
    frame(f, image, target);
    frame(f, image, target);
    return target.pixels();
}

std::string describe_difference(const std::vector<std::uint32_t>& a,
                                const std::vector<std::uint32_t>& b, int width) {
    std::size_t count = 0;
    std::string first;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        if (count++ == 0) {
            char text[128];
            std::snprintf(text, sizeof text, " first at (%zu, %zu from the bottom): %08x, not %08x",
                          i % static_cast<std::size_t>(width), i / static_cast<std::size_t>(width),
                          b[i], a[i]);
            first = text;
        }
    }
    return std::to_string(count) + " pixels differ" + first;
}

TEST(TreemapPixels, PictureLooksExactlyLikeDirectDrawing) {
    GlContext gl;
    if (!gl.ready()) GTEST_SKIP() << "no OpenGL 3.3 context";
    GlPanelImage image;
    ASSERT_TRUE(image.available());
    for (const float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        GlContext::use_scale(scale);
        const Target target(static_cast<int>(1000.0f * scale), static_cast<int>(700.0f * scale));
        // Large tiles with labels, a crowd of tiles thinner than a pixel, some directories.
        ResultFixture direct(spread_sizes(4000, 300), {0, 3, 10, 200});
        ResultFixture kept(spread_sizes(4000, 300), {0, 3, 10, 200});
        kept.image = &image;
        drawn(direct, image, target);
        const std::size_t tiles = direct.cache.treemap.tiles().size();
        ASSERT_GT(tiles, 3000u);
        for (const std::size_t selected :
             {std::size_t{0}, std::size_t{2}, std::size_t{150}, tiles - 3, tiles - 40,
              std::size_t{1}, std::size_t{99999}}) {
            SCOPED_TRACE("selected " + std::to_string(selected));
            direct.selected = selected;
            kept.selected = selected;
            const auto a = drawn(direct, image, target);
            const auto b = drawn(kept, image, target);
            EXPECT_TRUE(a == b) << describe_difference(a, b, target.width());
        }
    }
}

// Tiles of every awkward extent packed close together: none, under a point, exactly one and two
// and a half points (where a border's path has sides without length), and a little more; each
// selected in turn on one picture, which must stay exactly what painting them all draws.
TEST(TreemapPixels, AwkwardTilesSelectedInTurn) {
    GlContext gl;
    if (!gl.ready()) GTEST_SKIP() << "no OpenGL 3.3 context";
    GlPanelImage image;
    for (const float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        GlContext::use_scale(scale);
        const Target target(static_cast<int>(1000.0f * scale), static_cast<int>(700.0f * scale));
        const ImRect area(ImVec2(700, 158), ImVec2(983, 640));
        tarvok::FileNode directory = tarvok::make_root("/d");
        tarvok::gui::TreemapGeometry g;
        g.area = area;
        const float extents[] = {0.0f, 0.4f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 60.0f};
        float x = 710.25f;
        for (const float w : extents) {
            float y = 170.0f;
            for (const float h : extents) {
                const std::size_t i = g.tiles.size();
                g.tiles.push_back({i, 1, 0.001, x - area.Min.x - 0.5f, y - area.Min.y - 0.5f,
                                   w + 1.0f, h + 1.0f, i % 3 == 0});
                g.rects.emplace_back(ImVec2(x, y), ImVec2(x + w, y + h));
                g.fills.push_back(IM_COL32(200, 120, 60 + static_cast<int>(i) * 2, 255));
                tarvok::FileNode child;
                child.name = "tile_" + std::to_string(i);
                directory.children.mut().push_back(child);
                y += h + 1.37f;
            }
            x += w + 1.61f;
        }
        g.grid = tarvok::gui::TileGrid(g.rects, area);
        tarvok::gui::TreemapPicture picture;
        const auto frame_of =
            [&](const std::function<void(ImDrawList&, const tarvok::gui::TileBrush&)>& draw) {
                ImGui_ImplOpenGL3_NewFrame();
                ImGui::NewFrame();
                ImDrawList& window = *ImGui::GetForegroundDrawList();
                window.PushClipRect(area.Min, area.Max);
                const tarvok::gui::PaintSetting setting{
                    window._CmdHeader.ClipRect,
                    tarvok::gui::font(tarvok::gui::FontRole::Small),
                    10.0f,
                    window._CmdHeader.TextureId,
                    ImGui::GetDrawListSharedData()->TexUvWhitePixel,
                    window.Flags,
                    ImGui::GetIO().DisplaySize,
                    ImGui::GetIO().DisplayFramebufferScale,
                    tarvok::gui::PANEL_BACKGROUND};
                const tarvok::gui::TileBrush brush(g, directory.children, setting);
                draw(window, brush);
                window.PopClipRect();
                ImGui::Render();
                ImDrawData& data = *ImGui::GetDrawData();
                target.bind();
                image.render(data);
                target.bind();
                glViewport(0, 0, target.width(), static_cast<int>(700.0f * scale));
                const ImVec4 bg = ImGui::ColorConvertU32ToFloat4(tarvok::gui::PANEL_BACKGROUND);
                glClearColor(bg.x, bg.y, bg.z, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT);
                ImGui_ImplOpenGL3_RenderDrawData(&data);
                return target.pixels();
            };
        bool started = false;
        for (std::size_t selected = 0; selected <= g.tiles.size(); ++selected) {
            SCOPED_TRACE("selected " + std::to_string(selected));
            const auto a = frame_of([&](ImDrawList& window, const tarvok::gui::TileBrush& brush) {
                for (std::size_t i = 0; i < brush.size(); ++i)
                    brush.paint(window, i, i == selected);
            });
            const auto b = frame_of([&](ImDrawList& window, const tarvok::gui::TileBrush& brush) {
                if (!started) {
                    picture.restart(image, brush);
                    picture.paint(brush, brush.size());
                    started = true;
                }
                picture.select(brush, selected);
                picture.hand_over(image);
                picture.draw(window, image, brush);
            });
            EXPECT_TRUE(a == b) << describe_difference(a, b, target.width());
        }
    }
}

}  // namespace
