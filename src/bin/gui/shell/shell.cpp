#include "shell/shell.hpp"

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <toolkit_internals.hpp>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <utility>

#include "platform/allocator_tuning.hpp"
#include "shell/draw_fingerprint.hpp"

namespace tarvok::gui {
namespace {

// How points relate to the window's coordinates and to framebuffer pixels. Everything is laid
// out in points; on a monitor with a content scale of 2 a point is two pixels, whether the
// window system counts in pixels (X11) or already in scaled units (Wayland).
struct DisplayScale {
    float pixels_per_point = 1.0f;
    float window_units_per_point = 1.0f;
};

DisplayScale display_scale(GLFWwindow* window) {
    float content_x = 1.0f;
    float content_y = 1.0f;
    glfwGetWindowContentScale(window, &content_x, &content_y);
    int window_w = 0;
    int window_h = 0;
    int pixels_w = 0;
    int pixels_h = 0;
    glfwGetWindowSize(window, &window_w, &window_h);
    glfwGetFramebufferSize(window, &pixels_w, &pixels_h);
    const float pixels_per_unit = window_w > 0 && pixels_w > 0
                                      ? static_cast<float>(pixels_w) / static_cast<float>(window_w)
                                      : 1.0f;
    const float content = content_x > 0.0f ? content_x : 1.0f;
    return {content, content / pixels_per_unit};
}

// The backend reports sizes in window units; ImGui is given points. The pointer arrives in
// points already (Shell::watch_events), but for the positions the backend reads itself while
// the pointer is outside the window: those queued from `first_event` on are converted here.
void use_points(ImGuiIO& io, const DisplayScale& scale, ImU32 first_event) {
    const float k = scale.window_units_per_point;
    if (k == 1.0f) return;
    io.DisplaySize = {io.DisplaySize.x / k, io.DisplaySize.y / k};
    io.DisplayFramebufferScale = {io.DisplayFramebufferScale.x * k,
                                  io.DisplayFramebufferScale.y * k};
    for (ImGuiInputEvent& e : ImGui::GetCurrentContext()->InputEventsQueue) {
        if (e.EventId < first_event || e.Type != ImGuiInputEventType_MousePos) continue;
        if (e.MousePos.PosX > -FLT_MAX && e.MousePos.PosY > -FLT_MAX) {
            e.MousePos.PosX /= k;
            e.MousePos.PosY /= k;
        }
    }
}

// A window uncovered again (by the folder picker closing) may hear nothing of the pointer until
// it moves: while the toolkit has lost the pointer, it is looked for over the window each frame
// (a question to the window system, not asked while motion events keep the toolkit told).
void follow_pointer(GLFWwindow* window, float window_units_per_point) {
    if (ImGui::IsMousePosValid(&ImGui::GetIO().MousePos)) return;
    if (glfwGetWindowAttrib(window, GLFW_HOVERED) == GLFW_FALSE) return;
    double x = 0.0;
    double y = 0.0;
    glfwGetCursorPos(window, &x, &y);
    const double k = window_units_per_point;
    ImGui::GetIO().AddMousePosEvent(static_cast<float>(x / k), static_cast<float>(y / k));
}

ShellError glfw_error(const char* what) {
    const char* detail = nullptr;
    glfwGetError(&detail);
    return {std::string(what) + (detail != nullptr ? ": " + std::string(detail) : "")};
}

struct GlWindow {
    GLFWwindow* window = nullptr;
    const char* glsl_version = nullptr;
};

// An OpenGL 3.3 core context, or whatever the driver offers when it has none.
GlWindow open_window(const WindowOptions& options) {
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);  // 1000 x 700 points, not pixels
    if (GLFWwindow* w =
            glfwCreateWindow(options.width, options.height, options.title, nullptr, nullptr)) {
        return {w, "#version 150"};
    }
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
    return {glfwCreateWindow(options.width, options.height, options.title, nullptr, nullptr),
            "#version 120"};
}

// Fonts are rasterised for the framebuffer, so text stays crisp at any content scale; the atlas
// is rebuilt between frames only, when a new character or a new scale appears.
void refresh_glyphs(GlyphAtlas& glyphs, float pixels_per_point) {
    if (!glyphs.needs_rebuild() && glyphs.built_scale() == pixels_per_point) return;
    glyphs.rebuild(ImGui::GetIO(), pixels_per_point);
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
}

// Seconds between two refreshes of the display the window is on (most of it, when it spans
// several): frames beyond that rate would never be seen.
double display_period(GLFWwindow* window) {
    GLFWmonitor* monitor = glfwGetWindowMonitor(window);
    if (monitor == nullptr) monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
    // Windows reports 0 or 1 for "the hardware's default", and a virtual display may report
    // anything: below a rate any display shows, assume the common one.
    constexpr int LOWEST = 24;
    constexpr int COMMON = 60;
    const int hertz = mode != nullptr && mode->refreshRate >= LOWEST ? mode->refreshRate : COMMON;
    return 1.0 / hertz;
}

// A key repeats and a drag follows the pointer by the toolkit's clock while it is held. Input
// events that arrived together wait in the toolkit's queue to be taken one frame each (a key
// pressed and released between two frames is still seen pressed for a frame).
bool input_held(const ImGuiIO& io) {
    for (int key = ImGuiKey_NamedKey_BEGIN; key < ImGuiKey_NamedKey_END; ++key) {
        if (ImGui::IsKeyDown(static_cast<ImGuiKey>(key))) return true;
    }
    return std::any_of(std::begin(io.MouseDown), std::end(io.MouseDown),
                       [](bool b) { return b; }) ||
           !ImGui::GetCurrentContext()->InputEventsQueue.empty();
}

// The text cursor of an active text field blinks by the toolkit's own timer.
std::optional<double> cursor_blink_due() {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    if (!g.IO.ConfigInputTextCursorBlink || g.ActiveId == 0 || g.InputTextState.ID != g.ActiveId) {
        return std::nullopt;
    }
    return seconds_until_cursor_blinks(g.InputTextState.CursorAnim);
}

// Waits for events for at most `seconds`; not at all for a moment too short to sleep through.
void wait_events_for(double seconds) {
    constexpr double SHORTEST = 0.001;
    if (seconds >= SHORTEST) glfwWaitEventsTimeout(seconds);
}

}  // namespace

// A Wayland compositor names its socket in WAYLAND_DISPLAY. Without it the window is an X11
// one: the Wayland library would otherwise look for a default socket, and complain on standard
// error (and keep what it allocated for it), before X11 is tried.
bool start_window_system() {
    if (glfwPlatformSupported(GLFW_PLATFORM_WAYLAND) == GLFW_TRUE &&
        std::getenv("WAYLAND_DISPLAY") == nullptr) {
        glfwInitHint(GLFW_PLATFORM, GLFW_PLATFORM_X11);
    }
    return glfwInit() == GLFW_TRUE;
}

Expected<std::unique_ptr<Shell>, ShellError> Shell::open(const WindowOptions& options) {
    if (!start_window_system()) return glfw_error("could not start the window system");
    std::unique_ptr<Shell> shell(new Shell());
    const GlWindow gl = open_window(options);
    if (gl.window == nullptr) return glfw_error("could not open a window with OpenGL");
    shell->window_ = gl.window;
    shell->title_ = options.title;
    shell->wake_ = std::make_shared<WindowWake>([] { glfwPostEmptyEvent(); });
    shell->minimum_points_ = {static_cast<float>(options.min_width),
                              static_cast<float>(options.min_height)};
    shell->keep_minimum_size(display_scale(gl.window).window_units_per_point);
    glfwMakeContextCurrent(gl.window);
    glfwSwapInterval(options.vsync ? 1 : 0);
    shell->display_period_ = display_period(gl.window);
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    shell->glfw_backend_ = ImGui_ImplGlfw_InitForOpenGL(gl.window, false);
    if (!shell->glfw_backend_) return ShellError{"could not attach ImGui to the window"};
    shell->watch_events();
    shell->gl_backend_ = ImGui_ImplOpenGL3_Init(gl.glsl_version);
    if (!shell->gl_backend_) return ShellError{"no usable OpenGL renderer"};
    shell->glyphs_ = std::make_unique<GlyphAtlas>();
    shell->treemap_image_ = std::make_unique<GlPanelImage>(options.treemap_picture);
    shell->access_ = AccessBridge::join(gl.window);
    return shell;
}

// Torn down in reverse order; a failed open() leaves the later parts unmade.
Shell::~Shell() {
    if (wake_) wake_->close();  // threads that ring later find no window
    access_.reset();            // reads the window's state while it answers
    treemap_image_.reset();     // needs the context
    if (gl_backend_) ImGui_ImplOpenGL3_Shutdown();
    if (glfw_backend_) ImGui_ImplGlfw_Shutdown();
    if (ImGui::GetCurrentContext() != nullptr) ImGui::DestroyContext();
    if (window_ != nullptr) glfwDestroyWindow(window_);
    glfwTerminate();
}

bool Shell::closing() const {
    return glfwWindowShouldClose(window_) != 0;
}

GlPanelImage& Shell::treemap_image() {
    return *treemap_image_;
}

// The window system counts the minimum size in its own units, which a move to a monitor of
// another scale changes (on Windows; a Wayland compositor's units are points already).
void Shell::keep_minimum_size(float window_units_per_point) {
    if (window_units_per_point == minimum_units_per_point_) return;
    minimum_units_per_point_ = window_units_per_point;
    glfwSetWindowSizeLimits(window_, static_cast<int>(minimum_points_.x * window_units_per_point),
                            static_cast<int>(minimum_points_.y * window_units_per_point),
                            GLFW_DONT_CARE, GLFW_DONT_CARE);
}

Shell::Input& Shell::input_of(GLFWwindow* window) {
    return *static_cast<Input*>(glfwGetWindowUserPointer(window));
}

void Shell::noted(GLFWwindow* window) {
    ++input_of(window).events;
}

// Every kind of event the window receives counts: whatever it is, a frame follows it. Input goes
// on to ImGui's backend, the pointer converted from window units to points.
void Shell::watch_events() {
    glfwSetWindowUserPointer(window_, &input_);
    glfwSetKeyCallback(window_, [](GLFWwindow* w, int key, int scancode, int action, int mods) {
        noted(w);
        ImGui_ImplGlfw_KeyCallback(w, key, scancode, action, mods);
    });
    glfwSetCharCallback(window_, [](GLFWwindow* w, unsigned c) {
        noted(w);
        ImGui_ImplGlfw_CharCallback(w, c);
    });
    glfwSetMouseButtonCallback(window_, [](GLFWwindow* w, int button, int action, int mods) {
        noted(w);
        ImGui_ImplGlfw_MouseButtonCallback(w, button, action, mods);
    });
    glfwSetScrollCallback(window_, [](GLFWwindow* w, double x, double y) {
        noted(w);
        ImGui_ImplGlfw_ScrollCallback(w, x, y);
    });
    glfwSetCursorPosCallback(window_, [](GLFWwindow* w, double x, double y) {
        noted(w);
        const double k = input_of(w).window_units_per_point;
        ImGui_ImplGlfw_CursorPosCallback(w, x / k, y / k);
    });
    glfwSetCursorEnterCallback(window_, [](GLFWwindow* w, int entered) {
        noted(w);
        ImGui_ImplGlfw_CursorEnterCallback(w, entered);
    });
    glfwSetWindowFocusCallback(window_, [](GLFWwindow* w, int focused) {
        noted(w);
        ImGui_ImplGlfw_WindowFocusCallback(w, focused);
    });
    glfwSetWindowSizeCallback(window_, [](GLFWwindow* w, int, int) { noted(w); });
    glfwSetFramebufferSizeCallback(window_, [](GLFWwindow* w, int, int) { noted(w); });
    glfwSetWindowContentScaleCallback(window_, [](GLFWwindow* w, float, float) { noted(w); });
    glfwSetWindowPosCallback(window_, [](GLFWwindow* w, int, int) { noted(w); });
    glfwSetWindowIconifyCallback(window_, [](GLFWwindow* w, int) { noted(w); });
    glfwSetWindowMaximizeCallback(window_, [](GLFWwindow* w, int) { noted(w); });
    glfwSetWindowRefreshCallback(window_, [](GLFWwindow* w) { noted(w); });  // exposed again
    glfwSetDropCallback(window_, [](GLFWwindow* w, int count, const char** paths) {
        noted(w);
        input_of(w).dropped.assign(paths, paths + std::max(count, 0));
    });
}

void Shell::begin_access_tree() {
    ImGuiIO& io = ImGui::GetIO();
    if (io.UserData == nullptr) io.UserData = &access_probe_;
    static_cast<WidgetProbe*>(io.UserData)->access = &access_recorder_;
    access_recorder_.begin(title_, {0.0f, 0.0f, io.DisplaySize.x, io.DisplaySize.y},
                           access_->take_requests());
}

void Shell::publish_access_tree() {
    ImGuiIO& io = ImGui::GetIO();
    static_cast<WidgetProbe*>(io.UserData)->access = nullptr;
    if (io.UserData == &access_probe_) io.UserData = nullptr;
    AccessTree tree = access_recorder_.finish();
    int x = 0;
    int y = 0;
    glfwGetWindowPos(window_, &x, &y);
    tree.placement = {static_cast<float>(x), static_cast<float>(y),
                      display_scale(window_).window_units_per_point,
                      glfwGetWindowAttrib(window_, GLFW_FOCUSED) != 0};
    access_->publish(std::move(tree), glfwGetTime());
}

void Shell::frame(WindowContent& content) {
    glfwPollEvents();
    if (!input_.dropped.empty()) content.dropped(std::exchange(input_.dropped, {}));
    frame_started_ = glfwGetTime();
    // What an assistive technology asked for is input, as a click is; what work elsewhere
    // brought counts as an event too: the frames after either settle as after input.
    const bool asked = access_ && access_->serve();
    const bool woken = wake_->frame_begins();
    const bool event = input_.events != events_drawn_ || asked || woken;
    events_drawn_ = input_.events;
    // A move to a monitor of another scale arrives as an event: the first frame after it lays
    // out for the new scale, with text rasterised anew at it.
    const DisplayScale scale = display_scale(window_);
    input_.window_units_per_point = scale.window_units_per_point;
    keep_minimum_size(scale.window_units_per_point);
    refresh_glyphs(*glyphs_, scale.pixels_per_point);
    ImGui_ImplOpenGL3_NewFrame();
    const ImU32 backend_events = ImGui::GetCurrentContext()->InputEventsNextEventId;
    ImGui_ImplGlfw_NewFrame();
    use_points(ImGui::GetIO(), scale, backend_events);
    follow_pointer(window_, scale.window_units_per_point);
    ImGui::NewFrame();
    const bool recording = access_ && access_->listening();
    if (recording) begin_access_tree();
    content.update();
    if (recording) publish_access_tree();
    ImGui::Render();
    ImDrawData& window = *ImGui::GetDrawData();
    // A picture that failed is drawn another way from the next frame on, which must come.
    const bool image_failed = !treemap_image_->render(window);
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window_, &width, &height);
    glViewport(0, 0, width, height);
    const ImVec4 background = ImGui::ColorConvertU32ToFloat4(content.background());
    glClearColor(background.x, background.y, background.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(&window);
    glfwSwapBuffers(window_);
    ++frames_drawn_;
    drew_since_giving_back_ = true;
    const bool changing = content.changing() || glyphs_->needs_rebuild() || image_failed;
    pacer_.drawn({event, changing, input_held(ImGui::GetIO()), draw_fingerprint(window),
                  cursor_blink_due()});
}

// A wait ends at an event that counts, at its time, at a ring of the wake, or at `until`. The
// system may wake the loop for messages of its own (wine does, every 0.4 s, under a resting
// pointer): those draw nothing.
void Shell::wait_for_next_frame(Clock::time_point until) {
    const FrameWait wait = pacer_.next();
    const double now = glfwGetTime();
    const double until_seconds =
        until == Clock::time_point::max()
            ? DBL_MAX
            : now + std::chrono::duration<double>(until - Clock::now()).count();
    if (wait.kind == FrameWait::Kind::None) {
        // At most one frame per refresh of the display: more would never be seen.
        wait_events_for(std::min(frame_started_ + display_period_, until_seconds) - now);
        return;
    }
    // What the frames freed goes back to the system before the window rests: the renderer's
    // scratch blocks, freed among blocks that live on, would otherwise stay with the process.
    if (std::exchange(drew_since_giving_back_, false)) give_back_free_memory();
    const double due = std::min(
        wait.kind == FrameWait::Kind::Timeout ? now + wait.seconds : DBL_MAX, until_seconds);
    const std::uint64_t events = input_.events;
    if (!wake_->fall_asleep()) return;
    while (input_.events == events && wake_->asleep() && !closing()) {
        if (due == DBL_MAX) {
            glfwWaitEvents();
        } else {
            const double left = due - glfwGetTime();
            if (left <= 0.0) break;
            glfwWaitEventsTimeout(left);
        }
        // Answered between frames; only what asks for a frame (a click asked for) draws one.
        if (access_ && access_->serve()) break;
    }
    wake_->wake_up();
}

void Shell::run(WindowContent& content, Clock::time_point until) {
    while (!closing() && Clock::now() < until) {
        frame(content);
        wait_for_next_frame(until);
    }
}

void Shell::point_at(ImVec2 point) {
    const float k = display_scale(window_).window_units_per_point;
    glfwSetCursorPos(window_, static_cast<double>(point.x * k), static_cast<double>(point.y * k));
}

void Shell::finish() {
    glFinish();
}

Expected<std::monostate, ShellError> run_shell(const WindowOptions& options,
                                               const CreateApp& create_app) {
    auto shell = Shell::open(options);
    if (!shell) return shell.error();
    Shell& window = *shell.value();
    std::unique_ptr<WindowContent> app =
        create_app(window.glyphs(), window.treemap_image(), window.wake());
    window.run(*app);
    app.reset();  // its drawings before the context they were made in
    return std::monostate{};
}

}  // namespace tarvok::gui
