#include "shell/shell.hpp"

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <cfloat>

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

void render_frame(GLFWwindow* window) {
    ImGui::Render();
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    glfwSwapBuffers(window);
}

// Fonts are rasterised for the framebuffer, so text stays crisp at any content scale; the atlas
// is rebuilt between frames only, when a new character or a new scale appears.
void refresh_glyphs(GlyphAtlas& glyphs, float pixels_per_point) {
    if (!glyphs.needs_rebuild() && glyphs.built_scale() == pixels_per_point) return;
    glyphs.rebuild(ImGui::GetIO(), pixels_per_point);
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
}

void run_frames(GLFWwindow* window, ScanApp& app, GlyphAtlas& glyphs) {
    while (!glfwWindowShouldClose(window)) {
        glfwPollEvents();  // never waits: every frame is drawn, in every state
        const DisplayScale scale = display_scale(window);
        refresh_glyphs(glyphs, scale.pixels_per_point);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        use_points(ImGui::GetIO(), scale);
        ImGui::NewFrame();
        app.update();
        render_frame(window);
    }
}

// Backends and ImGui context for one window; torn down in reverse order.
Expected<std::monostate, ShellError> run_in_window(GLFWwindow* window, const char* glsl_version,
                                                   const CreateApp& create_app) {
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    Expected<std::monostate, ShellError> outcome = std::monostate{};
    if (!ImGui_ImplGlfw_InitForOpenGL(window, true)) {
        outcome = ShellError{"could not attach ImGui to the window"};
    } else {
        if (!ImGui_ImplOpenGL3_Init(glsl_version)) {
            outcome = ShellError{"no usable OpenGL renderer"};
        } else {
            GlyphAtlas glyphs;
            std::unique_ptr<ScanApp> app = create_app(glyphs);
            run_frames(window, *app, glyphs);
            ImGui_ImplOpenGL3_Shutdown();
        }
        ImGui_ImplGlfw_Shutdown();
    }
    ImGui::DestroyContext();
    return outcome;
}

}  // namespace

Expected<std::monostate, ShellError> run_shell(const WindowOptions& options,
                                               const CreateApp& create_app) {
    if (glfwInit() == GLFW_FALSE) return glfw_error("could not start the window system");
    const GlWindow gl = open_window(options);
    if (gl.window == nullptr) {
        ShellError error = glfw_error("could not open a window with OpenGL");
        glfwTerminate();
        return error;
    }
    const float units = display_scale(gl.window).window_units_per_point;
    glfwSetWindowSizeLimits(gl.window,
                            static_cast<int>(static_cast<float>(options.min_width) * units),
                            static_cast<int>(static_cast<float>(options.min_height) * units),
                            GLFW_DONT_CARE, GLFW_DONT_CARE);
    auto outcome = run_in_window(gl.window, gl.glsl_version, create_app);
    glfwDestroyWindow(gl.window);
    glfwTerminate();
    return outcome;
}

}  // namespace tarvok::gui
