#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "app/scan_app.hpp"
#include "expected.hpp"
#include "text/glyph_atlas.hpp"

namespace tarvok::gui {

struct WindowOptions {
    const char* title = "tarvok-scan";
    int width = 1000;
    int height = 700;
    int min_width = 400;
    int min_height = 300;
};

struct ShellError {
    std::string description;
};

// Called once, with the ImGui context current and before the first frame; installs the theme and
// returns the application, which notes the text it shows in the atlas. The window builds the
// atlas before the first frame.
using CreateApp = std::function<std::unique_ptr<ScanApp>(GlyphAtlas& glyphs)>;

// Opens the window (GLFW, OpenGL, ImGui) and calls the application's update once per frame,
// redrawing continuously, until the window is closed. Between frames the font atlas is rebuilt
// and uploaded again whenever the application has noted characters it lacks.
Expected<std::monostate, ShellError> run_shell(const WindowOptions& options,
                                               const CreateApp& create_app);

}  // namespace tarvok::gui
