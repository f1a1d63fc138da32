// The treemap kept as a picture must look exactly like the treemap drawn directly: the whole
// result screen is drawn every way through the real OpenGL renderer into an offscreen stand-in
// for the window and read back, at 1 and 2 pixels per point, for selections of large, small and
// tiny tiles and none, with the selection moved around on one picture. The crowd of tiny tiles,
// painted on the CPU, must look like its tiles drawn one by one; a picture the renderer cannot
// hold gives way to direct drawing.
#define GLFW_INCLUDE_GLEXT
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_opengl3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "result_fixture.hpp"
#include "shell/gl_panel_image.hpp"
#include "shell/shell.hpp"
#include "text/fonts.hpp"
#include "treemap/tile_grid.hpp"
#include "treemap/treemap_picture.hpp"
#include "widgets/theme.hpp"

namespace {

using tarvok::gui::GlPanelImage;
using tarvok::gui::PictureWay;

// A hidden window for its OpenGL 3.3 context, made once for the whole test program and kept to
// its end, as the program keeps its one window: the software driver leaks a little each time
// the window system is closed, which the leak checker would blame on whatever ran before.
GLFWwindow* shared_window() {
    static GLFWwindow* const window = [] {
        if (!tarvok::gui::start_window_system()) return static_cast<GLFWwindow*>(nullptr);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
        return glfwCreateWindow(64, 64, "pixels", nullptr, nullptr);
    }();
    return window;
}

// The shared context, with ImGui and its OpenGL renderer made afresh for each test.
class GlContext {
public:
    GlContext() {
        GLFWwindow* window = shared_window();
        if (window == nullptr) return;
        glfwMakeContextCurrent(window);
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        tarvok::gui::apply_theme(ImGui::GetStyle());
        renderer_ = ImGui_ImplOpenGL3_Init("#version 150");
    }
    ~GlContext() {
        if (renderer_) ImGui_ImplOpenGL3_Shutdown();
        if (ImGui::GetCurrentContext() != nullptr) ImGui::DestroyContext();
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

// One frame of the result screen, drawn as the shell draws the window, into `target`; `image`
// is the fixture's, if it has one. False when the image failed.
bool frame(ResultFixture& f, const Target& target) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    f.draw();
    ImGui::Render();
    ImDrawData& data = *ImGui::GetDrawData();
    target.bind();
    bool ok = true;
    if (f.image != nullptr) ok = static_cast<GlPanelImage*>(f.image)->render(data);
    target.bind();
    glViewport(0, 0, target.width(),
               static_cast<int>(data.DisplaySize.y * data.FramebufferScale.y));
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(&data);
    return ok;
}

// Frames until the treemap is on screen, then two more for the layout to settle.
std::vector<std::uint32_t> drawn(ResultFixture& f, const Target& target) {
    for (int i = 0; i < 600 && !f.cache.treemap.shown(); ++i) frame(f, target);
    EXPECT_TRUE(f.cache.treemap.shown());
    frame(f, target);
    frame(f, target);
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

// The picture painted in a framebuffer object and no picture at all (the window drawing tile by
// tile every frame, the crowd's pixels included) give the same pixels, selection after selection.
TEST(TreemapPixels, PictureLooksExactlyLikeDirectDrawing) {
    GlContext gl;
    if (!gl.ready()) GTEST_SKIP() << "no OpenGL 3.3 context";
    GlPanelImage none(PictureWay::None);
    GlPanelImage framebuffer(PictureWay::Framebuffer);
    ASSERT_FALSE(none.available());
    ASSERT_EQ(framebuffer.way(), PictureWay::Framebuffer);
    for (const float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        GlContext::use_scale(scale);
        const Target target(static_cast<int>(1000.0f * scale), static_cast<int>(700.0f * scale));
        // Large tiles with labels, a crowd of tiles thinner than a pixel, some directories.
        ResultFixture direct(spread_sizes(4000, 300), {0, 3, 10, 200});
        ResultFixture kept(spread_sizes(4000, 300), {0, 3, 10, 200});
        direct.image = &none;
        kept.image = &framebuffer;
        drawn(direct, target);
        const std::size_t tiles = direct.cache.treemap.tiles().size();
        ASSERT_GT(tiles, 3000u);
        for (const std::size_t selected :
             {std::size_t{0}, std::size_t{2}, std::size_t{150}, tiles - 3, tiles - 40,
              std::size_t{1}, std::size_t{99999}}) {
            SCOPED_TRACE("selected " + std::to_string(selected));
            direct.selected = selected;
            kept.selected = selected;
            const auto a = drawn(direct, target);
            const auto b = drawn(kept, target);
            EXPECT_TRUE(a == b) << "framebuffer: " << describe_difference(a, b, target.width());
        }
    }
    EXPECT_EQ(framebuffer.way(), PictureWay::Framebuffer);
}

// The crowd's pixels, worked out on the CPU, against the same tiles drawn one by one by the
// renderer (no image: nothing but the renderer's own drawing): tiles of a few points, tiles
// under a point and the spread of a real directory, at 1 and 2 pixels per point. Blending once
// instead of tile by tile leaves most channels within a step or two; a few pixels where a
// tile's edge runs exactly through pixel centres may go either way.
TEST(TreemapPixels, CrowdLooksLikeItsTilesDrawnOneByOne) {
    GlContext gl;
    if (!gl.ready()) GTEST_SKIP() << "no OpenGL 3.3 context";
    GlPanelImage pixels(PictureWay::None);
    struct Case {
        const char* name;
        std::vector<std::uint64_t> sizes;
    };
    const Case cases[] = {{"tiles of four points", std::vector<std::uint64_t>(10000, 1000)},
                          {"tiles of three points", std::vector<std::uint64_t>(20000, 1000)},
                          {"a spread with a crowd thinner than a point", spread_sizes(6000, 500)}};
    for (const float scale : {1.0f, 2.0f}) {
        GlContext::use_scale(scale);
        const Target target(static_cast<int>(1000.0f * scale), static_cast<int>(700.0f * scale));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
            ResultFixture one_by_one(c.sizes);
            ResultFixture crowd(c.sizes);
            crowd.image = &pixels;
            const auto a = drawn(one_by_one, target);
            const auto b = drawn(crowd, target);
            ASSERT_LT(crowd.cache.treemap.tiles().size(), c.sizes.size() + 1);
            std::size_t differing = 0;
            std::size_t far = 0;
            for (std::size_t i = 0; i < a.size(); ++i) {
                if (a[i] == b[i]) continue;
                ++differing;
                int most = 0;
                for (const int shift : {0, 8, 16}) {
                    most = std::max(most, std::abs(static_cast<int>((a[i] >> shift) & 0xFF) -
                                                   static_cast<int>((b[i] >> shift) & 0xFF)));
                }
                if (most > 3) ++far;
            }
            EXPECT_GT(differing, 0u) << "the crowd was drawn tile by tile";
            EXPECT_LE(far, a.size() / 5000) << far << " pixels differ by more than 3 steps";
        }
    }
}

// A picture larger than the renderer's textures fails as it is painted: the frame says so, and
// from the next frame on the window draws the tiles itself.
TEST(TreemapPixels, PictureThatFailsGivesWayToDirectDrawing) {
    GlContext gl;
    if (!gl.ready()) GTEST_SKIP() << "no OpenGL 3.3 context";
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    GlContext::use_scale(1.0f);
    ImGui::GetIO().DisplaySize = ImVec2(static_cast<float>(largest) + 64.0f, 700.0f);
    const Target target(64, 64);
    GlPanelImage image;
    ResultFixture f(spread_sizes(50, 3));
    f.image = &image;
    const auto uses_picture = [&] {
        const ImDrawData& data = *ImGui::GetDrawData();
        for (int l = 0; l < data.CmdListsCount; ++l) {
            for (const ImDrawCmd& cmd : data.CmdLists[l]->CmdBuffer) {
                if (cmd.TextureId == image.texture()) return true;
            }
        }
        return false;
    };
    EXPECT_FALSE(frame(f, target));
    EXPECT_TRUE(uses_picture());
    EXPECT_FALSE(image.available());
    EXPECT_TRUE(frame(f, target));
    EXPECT_TRUE(f.cache.treemap.shown());
    EXPECT_FALSE(uses_picture());
    ImGui::GetIO().DisplaySize = ImVec2(1000.0f, 700.0f);
}

// Tiles of every awkward extent packed close together: none, under a point, exactly one and two
// and a half points (where a border's path has sides without length), and a little more; each
// selected in turn on one picture, which must stay exactly what painting them all draws.
TEST(TreemapPixels, AwkwardTilesSelectedInTurn) {
    GlContext gl;
    if (!gl.ready()) GTEST_SKIP() << "no OpenGL 3.3 context";
    for (const float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        GlPanelImage image;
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
                brush.paint_all(window, selected);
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
