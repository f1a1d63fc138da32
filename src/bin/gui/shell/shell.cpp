#include "shell/shell.hpp"

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <cfloat>

#include "shell/gl_panel_image.hpp"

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

// The backend reports sizes and the pointer in window units; ImGui is given points.
void use_points(ImGuiIO& io, const DisplayScale& scale) {
    const float k = scale.window_units_per_point;
    if (k == 1.0f) return;
    io.DisplaySize = {io.DisplaySize.x / k, io.DisplaySize.y / k};
    io.DisplayFramebufferScale = {io.DisplayFramebufferScale.x * k,
                                  io.DisplayFramebufferScale.y * k};
    if (io.MousePos.x > -FLT_MAX && io.MousePos.y > -FLT_MAX) {
        io.MousePos = {io.MousePos.x / k, io.MousePos.y / k};
    }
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

}  // namespace

Expected<std::unique_ptr<Shell>, ShellError> Shell::open(const WindowOptions& options) {
    if (glfwInit() == GLFW_FALSE) return glfw_error("could not start the window system");
    std::unique_ptr<Shell> shell(new Shell());
    const GlWindow gl = open_window(options);
    if (gl.window == nullptr) return glfw_error("could not open a window with OpenGL");
    shell->window_ = gl.window;
    const float units = display_scale(gl.window).window_units_per_point;
    glfwSetWindowSizeLimits(gl.window,
                            static_cast<int>(static_cast<float>(options.min_width) * units),
                            static_cast<int>(static_cast<float>(options.min_height) * units),
                            GLFW_DONT_CARE, GLFW_DONT_CARE);
    glfwMakeContextCurrent(gl.window);
    glfwSwapInterval(options.vsync ? 1 : 0);
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    shell->glfw_backend_ = ImGui_ImplGlfw_InitForOpenGL(gl.window, true);
    if (!shell->glfw_backend_) return ShellError{"could not attach ImGui to the window"};
    shell->gl_backend_ = ImGui_ImplOpenGL3_Init(gl.glsl_version);
    if (!shell->gl_backend_) return ShellError{"no usable OpenGL renderer"};
    shell->glyphs_ = std::make_unique<GlyphAtlas>();
    shell->treemap_image_ = std::make_unique<GlPanelImage>();
    return shell;
}

// Torn down in reverse order; a failed open() leaves the later parts unmade.
Shell::~Shell() {
    treemap_image_.reset();  // needs the context
    if (gl_backend_) ImGui_ImplOpenGL3_Shutdown();
    if (glfw_backend_) ImGui_ImplGlfw_Shutdown();
    if (ImGui::GetCurrentContext() != nullptr) ImGui::DestroyContext();
    if (window_ != nullptr) glfwDestroyWindow(window_);
    glfwTerminate();
}

bool Shell::closing() const {
    return glfwWindowShouldClose(window_) != 0;
}

PanelImage& Shell::treemap_image() {
    return *treemap_image_;
}

void Shell::frame(ScanApp& app) {
    glfwPollEvents();  // never waits: every frame is drawn, in every state
    const DisplayScale scale = display_scale(window_);
    refresh_glyphs(*glyphs_, scale.pixels_per_point);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    use_points(ImGui::GetIO(), scale);
    ImGui::NewFrame();
    app.update();
    ImGui::Render();
    ImDrawData& window = *ImGui::GetDrawData();
    treemap_image_->render(window);
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window_, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(&window);
    glfwSwapBuffers(window_);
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
    std::unique_ptr<ScanApp> app = create_app(window.glyphs(), window.treemap_image());
    while (!window.closing()) window.frame(*app);
    app.reset();  // its drawings before the context they were made in
    return std::monostate{};
}

}  // namespace tarvok::gui
