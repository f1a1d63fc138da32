// The program as shipped, plus a record of where its widgets were laid out, for the real-window
// tests: they find what to click and what to look at through it, not through fixed positions.
// After every frame drawn, the file named by TARVOK_WIDGET_FILE is replaced by the line "frame"
// and the frame's number, then the input the toolkit has seen (see InputSeen), then one line per
// widget or region: its label, then left, top, right and bottom in points of the window,
// separated by tabs; the line "display" holds the framebuffer's pixels per point and the pixel
// size the body text is rasterised at. TARVOK_TREEMAP_PICTURE "direct" keeps no picture of the
// treemap, so that tests can compare the picture with the treemap drawn tile by tile.
// TARVOK_TYPE_KEYS ("Tab Tab Enter") types those keys once the first frames are laid out, each
// pressed and released at once, for a window system that has no keyboard of its own (a headless
// Wayland compositor).
#include <imgui.h>
#include <toolkit_internals.hpp>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.hpp"
#include "widgets/widget_probe.hpp"

namespace {

using tarvok::gui::WidgetProbe;

// What the toolkit's frames have been handed as input, as the tests need it to wait for an
// action to be taken in rather than for a time: a test moves the pointer, presses a button or
// types, waits until a frame has seen it, then until the frames the window always draws after
// input have passed. Written as the lines
//   input    the number of the last frame whose input differed from the frame's before it
//   pointer  where the pointer was, in points, or "-" twice when the window had no pointer
//   buttons  the mouse buttons held, a bit per button (1 the left one)
//   keys     how many key presses the frames have seen
//   wheel    how many wheel notches the frames have seen
struct InputSeen {
    int input_frame = 0;
    ImVec2 pointer{-FLT_MAX, -FLT_MAX};
    unsigned buttons = 0;
    long key_presses = 0;
    double wheel_notches = 0.0;
    std::array<bool, ImGuiKey_NamedKey_COUNT> keys_down{};

    // Called once the toolkit's frame has taken its input in.
    void take(const ImGuiIO& io, int frame) {
        bool changed = io.MouseWheel != 0.0f || io.MouseWheelH != 0.0f ||
                       !io.InputQueueCharacters.empty() || io.MousePos.x != pointer.x ||
                       io.MousePos.y != pointer.y;
        unsigned now_held = 0;
        for (int b = 0; b < IM_ARRAYSIZE(io.MouseDown); ++b) {
            if (io.MouseDown[b]) now_held |= 1U << b;
        }
        changed = changed || now_held != buttons;
        for (std::size_t k = 0; k < keys_down.size(); ++k) {
            const bool down = io.KeysData[k].Down;
            if (down == keys_down[k]) continue;
            changed = true;
            if (down) ++key_presses;
            keys_down[k] = down;
        }
        pointer = io.MousePos;
        buttons = now_held;
        wheel_notches += std::abs(io.MouseWheel) + std::abs(io.MouseWheelH);
        if (changed) input_frame = frame;
    }

    [[nodiscard]] std::string describe() const {
        char text[160];
        if (ImGui::IsMousePosValid(&pointer)) {
            std::snprintf(text, sizeof text, "pointer\t%.1f\t%.1f\n", pointer.x, pointer.y);
        } else {
            std::snprintf(text, sizeof text, "pointer\t-\t-\n");
        }
        return "input\t" + std::to_string(input_frame) + "\n" + text + "buttons\t" +
               std::to_string(buttons) + "\nkeys\t" + std::to_string(key_presses) + "\nwheel\t" +
               std::to_string(std::lround(wheel_notches)) + "\n";
    }
};

struct ProbeFile {
    WidgetProbe probe;
    InputSeen input;
    std::string path;
    std::string written;
    std::vector<ImGuiKey> keys_to_type;
};

std::vector<ImGuiKey> keys_named(const char* names) {
    std::vector<ImGuiKey> keys;
    std::istringstream words(names != nullptr ? names : "");
    for (std::string word; words >> word;) {
        if (word == "Tab") keys.push_back(ImGuiKey_Tab);
        if (word == "Enter") keys.push_back(ImGuiKey_Enter);
    }
    return keys;
}

// Queued at once: the toolkit takes them in one frame each, and the window draws until it has.
void type_keys(ProbeFile& file) {
    constexpr int LAID_OUT = 2;  // frames, counted before this one; the first three always come
    if (file.keys_to_type.empty() || ImGui::GetFrameCount() < LAID_OUT) return;
    for (const ImGuiKey key : file.keys_to_type) {
        ImGui::GetIO().AddKeyEvent(key, true);
        ImGui::GetIO().AddKeyEvent(key, false);
    }
    file.keys_to_type.clear();
}

std::string describe(const ProbeFile& file) {
    std::string out = "frame\t" + std::to_string(ImGui::GetFrameCount()) + "\n";
    out += file.input.describe();
    const ImGuiIO& io = ImGui::GetIO();
    out += "display\t" + std::to_string(io.DisplayFramebufferScale.x) + "\t" +
           std::to_string(io.Fonts->Fonts.empty() ? 0.0f : io.Fonts->Fonts[0]->FontSize) + "\n";
    char numbers[96];
    for (const auto& [label, r] : file.probe.rects) {
        std::snprintf(numbers, sizeof numbers, "\t%.1f\t%.1f\t%.1f\t%.1f\n", r.min.x, r.min.y,
                      r.max.x, r.max.y);
        out += label;
        out += numbers;
    }
    return out;
}

// Written beside and renamed over the old one, so that a reader never sees half a file.
void write(ProbeFile& file) {
    std::string text = describe(file);
    if (text == file.written) return;
    const std::string partial = file.path + ".partial";
    if (std::FILE* f = std::fopen(partial.c_str(), "wb")) {
        const bool complete = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        if (std::fclose(f) != 0 || !complete) return;
        // std::filesystem's rename replaces an existing file on Windows too; std::rename
        // does not there.
        std::error_code error;
        std::filesystem::rename(partial, file.path, error);
        if (!error) file.written = std::move(text);
    }
}

void install(ProbeFile& file) {
    ImGui::GetIO().UserData = &file.probe;
    ImGuiContextHook clear;
    clear.Type = ImGuiContextHookType_NewFramePre;
    clear.UserData = &file;
    clear.Callback = [](ImGuiContext*, ImGuiContextHook* hook) {
        auto& probe_file = *static_cast<ProbeFile*>(hook->UserData);
        probe_file.probe.rects.clear();
        type_keys(probe_file);
    };
    ImGui::AddContextHook(ImGui::GetCurrentContext(), &clear);
    ImGuiContextHook input;
    input.Type = ImGuiContextHookType_NewFramePost;
    input.UserData = &file;
    input.Callback = [](ImGuiContext*, ImGuiContextHook* hook) {
        static_cast<ProbeFile*>(hook->UserData)->input.take(ImGui::GetIO(), ImGui::GetFrameCount());
    };
    ImGui::AddContextHook(ImGui::GetCurrentContext(), &input);
    ImGuiContextHook save;
    save.Type = ImGuiContextHookType_RenderPre;
    save.UserData = &file;
    save.Callback = [](ImGuiContext*, ImGuiContextHook* hook) {
        write(*static_cast<ProbeFile*>(hook->UserData));
    };
    ImGui::AddContextHook(ImGui::GetCurrentContext(), &save);
}

tarvok::gui::WindowOptions window_options() {
    tarvok::gui::WindowOptions options;
    const char* way = std::getenv("TARVOK_TREEMAP_PICTURE");
    const std::string wanted = way != nullptr ? way : "";
    if (wanted == "direct") options.treemap_picture = tarvok::gui::PictureWay::None;
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    static ProbeFile file;
    file.probe.regions = true;
    const char* path = std::getenv("TARVOK_WIDGET_FILE");
    file.path = path != nullptr ? path : "";
    file.keys_to_type = keys_named(std::getenv("TARVOK_TYPE_KEYS"));
    tarvok::gui::run_program(
        std::span<const char* const>(argv, static_cast<std::size_t>(argc)),
        [] {
            if (!file.path.empty()) install(file);
        },
        window_options());
}
