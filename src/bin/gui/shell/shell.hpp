#pragma once

#include <imgui.h>

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "app/scan_app.hpp"
#include "expected.hpp"
#include "shell/panel_image.hpp"
#include "text/glyph_atlas.hpp"

struct GLFWwindow;

namespace tarvok::gui {

struct WindowOptions {
    const char* title = "tarvok-scan";
    int width = 1000;
    int height = 700;
    int min_width = 400;
    int min_height = 300;
    bool vsync = true;  // off: frames follow each other as fast as they are drawn
};

struct ShellError {
    std::string description;
};

class GlPanelImage;

// The main window with its ImGui context and OpenGL renderer, driven one frame at a time.
class Shell {
public:
    static Expected<std::unique_ptr<Shell>, ShellError> open(const WindowOptions& options);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    [[nodiscard]] bool closing() const;
    [[nodiscard]] GlyphAtlas& glyphs() { return *glyphs_; }
    // The picture the treemap keeps between frames.
    [[nodiscard]] PanelImage& treemap_image();

    // One frame: input, the atlas refreshed when the application noted characters it lacks,
    // the application's update, the kept pictures, the window drawn and shown.
    void frame(ScanApp& app);

    // Moves the pointer to `point` (in points) over the window.
    void point_at(ImVec2 point);
    // Returns once everything handed to OpenGL so far has been drawn.
    void finish();

private:
    Shell() = default;

    GLFWwindow* window_ = nullptr;
    bool glfw_backend_ = false;
    bool gl_backend_ = false;
    std::unique_ptr<GlyphAtlas> glyphs_;
    std::unique_ptr<GlPanelImage> treemap_image_;
};

// Called once, with the ImGui context current and before the first frame; installs the theme and
// returns the application, which notes the text it shows in the atlas and keeps its treemap in
// the picture given. The window builds the atlas before the first frame.
using CreateApp =
    std::function<std::unique_ptr<ScanApp>(GlyphAtlas& glyphs, PanelImage& treemap_image)>;

// Opens the window (GLFW, OpenGL, ImGui) and calls the application's update once per frame,
// redrawing continuously, until the window is closed. Between frames the font atlas is rebuilt
// and uploaded again whenever the application has noted characters it lacks.
Expected<std::monostate, ShellError> run_shell(const WindowOptions& options,
                                               const CreateApp& create_app);

}  // namespace tarvok::gui
