#pragma once

#include <imgui.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "access/access_bridge.hpp"
#include "access/access_recorder.hpp"
#include "base/expected.hpp"
#include "shell/frame_pacer.hpp"
#include "shell/gl_panel_image.hpp"
#include "shell/panel_image.hpp"
#include "shell/wake.hpp"
#include "shell/window_content.hpp"
#include "text/glyph_atlas.hpp"
#include "widgets/widget_probe.hpp"

struct GLFWwindow;

namespace tarvok::gui {

struct WindowOptions {
    const char* title = "tarvok-scan";
    int width = 1000;
    int height = 700;
    int min_width = 400;
    int min_height = 300;
    bool vsync = true;  // off: frames follow each other as fast as they are drawn
    // Whether the treemap may be kept as a picture; the context may offer none.
    PictureWay treemap_picture = PictureWay::Framebuffer;
};

struct ShellError {
    std::string description;
};

// The main window with its ImGui context and OpenGL renderer, driven one frame at a time. It
// draws only while something on it can change: while the content says it is changing, and after
// each event or ring of its wake until the toolkit has settled; otherwise it waits for input or
// a ring (FramePacer, WindowWake). It joins the system's accessibility layer (AccessBridge):
// while an assistive technology listens, each frame records what it laid out as the accessible
// tree, and what the technology asks for (a click, a row selected) counts as input for the next
// frame.
class Shell {
public:
    using Clock = std::chrono::steady_clock;

    static Expected<std::unique_ptr<Shell>, ShellError> open(const WindowOptions& options);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    [[nodiscard]] bool closing() const;
    [[nodiscard]] GlyphAtlas& glyphs() { return *glyphs_; }
    // The picture the treemap keeps between frames.
    [[nodiscard]] GlPanelImage& treemap_image();
    // For the content's work off the window's thread: a ring ends the window's wait.
    [[nodiscard]] std::shared_ptr<Wake> wake() const { return wake_; }

    // One frame: input, the atlas refreshed when the application noted characters it lacks,
    // the content's update, the kept pictures, the window drawn and shown.
    void frame(WindowContent& content);

    // Waits as long as nothing on screen can change: not at all while something does (beyond
    // one refresh of the display per frame), until the toolkit's next timed change, or until
    // input arrives or the wake rings. Returns at `until` at the latest.
    void wait_for_next_frame(Clock::time_point until = Clock::time_point::max());

    // Frames and waits by turns until the window is closed or `until` has come.
    void run(WindowContent& content, Clock::time_point until = Clock::time_point::max());

    [[nodiscard]] std::uint64_t frames_drawn() const { return frames_drawn_; }

    // Moves the pointer to `point` (in points) over the window.
    void point_at(ImVec2 point);
    // Returns once everything handed to OpenGL so far has been drawn.
    void finish();

private:
    Shell() = default;
    void watch_events();
    void keep_minimum_size(float window_units_per_point);
    // Around the content's update while an assistive technology listens.
    void begin_access_tree();
    void publish_access_tree();

    GLFWwindow* window_ = nullptr;
    bool glfw_backend_ = false;
    bool gl_backend_ = false;
    std::unique_ptr<GlyphAtlas> glyphs_;
    std::unique_ptr<GlPanelImage> treemap_image_;
    FramePacer pacer_;
    std::shared_ptr<WindowWake> wake_;
    // Window events and input, counted as they arrive, the scale the pointer is converted to
    // points at (as the last frame found it), and the paths of items dropped since the last frame.
    struct Input {
        std::uint64_t events = 0;
        float window_units_per_point = 1.0f;
        std::vector<std::string> dropped;
    };
    static Input& input_of(GLFWwindow* window);
    // Counts an event for the window's shell.
    static void noted(GLFWwindow* window);
    Input input_;
    std::uint64_t events_drawn_ = 0;  // of the events, those the last frame saw
    std::uint64_t frames_drawn_ = 0;
    bool drew_since_giving_back_ = false;  // since the free memory was last given back
    double frame_started_ = 0.0;           // glfwGetTime at the start of the last frame
    double display_period_ = 1.0 / 60.0;
    ImVec2 minimum_points_;                 // the smallest the window may be, in points
    float minimum_units_per_point_ = 0.0f;  // the scale the window system was last told it at
    std::string title_;
    std::unique_ptr<AccessBridge> access_;  // null where there is no accessibility layer
    AccessRecorder access_recorder_;
    WidgetProbe access_probe_;  // the frames' record where no test installed a probe
};

// Starts the window system (glfwInit) the session offers: Wayland where a compositor says
// where it listens, X11 otherwise (or Win32). False when none could be started.
bool start_window_system();

// Called once, with the ImGui context current and before the first frame; installs the theme and
// returns the application, which notes the text it shows in the atlas, keeps its treemap in
// the picture given and rings `wake` from its other threads. The window builds the atlas before
// the first frame.
using CreateApp = std::function<std::unique_ptr<WindowContent>(
    GlyphAtlas& glyphs, PanelImage& treemap_image, std::shared_ptr<Wake> wake)>;

// Opens the window (GLFW, OpenGL, ImGui) and calls the application's update once per frame
// drawn, until the window is closed; frames are drawn only while something can change
// (Shell::run). Between frames the font atlas is rebuilt and uploaded again whenever the
// application has noted characters it lacks.
Expected<std::monostate, ShellError> run_shell(const WindowOptions& options,
                                               const CreateApp& create_app);

}  // namespace tarvok::gui
