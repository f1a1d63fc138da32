#pragma once

#include <imgui.h>

#include "text/fonts.hpp"

// An ImGui context with the program's fonts and no renderer, for driving views frame by frame
// with scripted mouse and key input. At a `scale` of 2 the fonts are rasterised as on a display
// of two pixels per point, as the window does there.
class HeadlessUi {
public:
    explicit HeadlessUi(ImVec2 display = {1000.0f, 700.0f}, float scale = 1.0f) {
        IMGUI_CHECKVERSION();
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = display;
        io.DeltaTime = 1.0f / 60.0f;
        tarvok::gui::install_fonts(io, scale);
        unsigned char* pixels = nullptr;
        int w = 0;
        int h = 0;
        io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    }
    ~HeadlessUi() { ImGui::DestroyContext(context_); }
    HeadlessUi(const HeadlessUi&) = delete;
    HeadlessUi& operator=(const HeadlessUi&) = delete;

    // One full frame: `draw` runs between NewFrame and Render.
    template <class Draw>
    void frame(Draw&& draw) {
        ImGui::NewFrame();
        draw();
        ImGui::Render();
    }

    void mouse_at(ImVec2 pos) { ImGui::GetIO().MousePos = pos; }
    // `button` as the toolkit numbers them: 0 the primary, 1 the secondary (right), 3 back.
    void mouse_down(bool down, int button = 0) { ImGui::GetIO().MouseDown[button] = down; }

    // Moves to `pos`, then presses and releases `button` (the primary one unless told) over
    // three frames.
    template <class Draw>
    void click(ImVec2 pos, Draw&& draw, int button = 0) {
        mouse_at(pos);
        frame(draw);
        mouse_down(true, button);
        frame(draw);
        mouse_down(false, button);
        frame(draw);
    }

    // Two clicks within the double-click time; the second press reports the double click.
    template <class Draw>
    void double_click(ImVec2 pos, Draw&& draw) {
        click(pos, draw);
        mouse_down(true);
        frame(draw);
        mouse_down(false);
        frame(draw);
    }

    // Presses `key` for one frame and releases it on the next, Shift, Alt or Ctrl held when
    // asked, as the window's backend reports them.
    template <class Draw>
    void key(ImGuiKey key, Draw&& draw, bool shift = false, bool alt = false, bool ctrl = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.AddKeyEvent(ImGuiMod_Shift, shift);
        io.AddKeyEvent(ImGuiMod_Alt, alt);
        io.AddKeyEvent(ImGuiMod_Ctrl, ctrl);
        io.AddKeyEvent(key, true);
        frame(draw);
        io.AddKeyEvent(key, false);
        io.AddKeyEvent(ImGuiMod_Shift, false);
        io.AddKeyEvent(ImGuiMod_Alt, false);
        io.AddKeyEvent(ImGuiMod_Ctrl, false);
        frame(draw);
    }

private:
    ImGuiContext* context_ = nullptr;
};
