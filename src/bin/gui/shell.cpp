/*
 * Opens a GLFW window with an OpenGL context, attaches ImGui to it and draws frames until the
 * window is asked to close. run_shell holds GLFW and the window, run_in_window the ImGui context
 * and its two backends, and run_frames the loop around the app's update. Each layer undoes its own
 * setup once the inner one returns, and a failed step comes back as a ShellError.
 */
#include "shell.hpp"

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

namespace tarvok::gui {
namespace {

// GLFW owns the detail text and keeps it only until the next error or glfwTerminate, so it is
// copied here, and callers must build the error before terminating.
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
    if (GLFWwindow* w =
            glfwCreateWindow(options.width, options.height, options.title, nullptr, nullptr)) {
        return {w, "#version 150"};
    }
    // Without this the 3.3 core hints would still apply to the second attempt. That one may fail
    // too, which leaves `window` null for run_shell to check.
    glfwDefaultWindowHints();
    return {glfwCreateWindow(options.width, options.height, options.title, nullptr, nullptr),
            "#version 120"};
}

void render_frame(GLFWwindow* window) {
    ImGui::Render();
    int width = 0;
    int height = 0;
    // The viewport is in pixels, which can differ from the window's size: 800 by 600 at a scale of
    // 2 needs 1600 by 1200.
    glfwGetFramebufferSize(window, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    glfwSwapBuffers(window);
}

// Has to run before ImGui::NewFrame, since ImGui locks the font atlas during a frame. The texture
// is recreated because the old one still holds the atlas from before the rebuild.
void refresh_glyphs(GlyphAtlas& glyphs) {
    if (!glyphs.needs_rebuild()) return;
    glyphs.rebuild(ImGui::GetIO(), 1.0f);
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
}

void run_frames(GLFWwindow* window, ScanApp& app, GlyphAtlas& glyphs) {
    while (!glfwWindowShouldClose(window)) {
        glfwPollEvents();  // never waits: every frame is drawn, in every state
        refresh_glyphs(glyphs);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        ImGui::NewFrame();
        app.update();
        render_frame(window);
    }
}

// Backends and ImGui context for one window; torn down in reverse order.
Expected<std::monostate, ShellError> run_in_window(GLFWwindow* window, const char* glsl_version,
                                                   const CreateApp& create_app) {
    glfwMakeContextCurrent(window);
    // As the loop never waits for events, the swap interval is what holds it to the display's
    // refresh, where the driver honours it.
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
            // Declared before `app`, which is created with it, so it is destroyed after `app`.
            // Both go after the OpenGL backend has shut down, but while the ImGui context still
            // exists.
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
    glfwSetWindowSizeLimits(gl.window, options.min_width, options.min_height, GLFW_DONT_CARE,
                            GLFW_DONT_CARE);
    auto outcome = run_in_window(gl.window, gl.glsl_version, create_app);
    glfwDestroyWindow(gl.window);
    glfwTerminate();
    return outcome;
}

}  // namespace tarvok::gui
