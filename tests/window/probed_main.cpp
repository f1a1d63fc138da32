// The program as shipped, plus a record of where its widgets were laid out, for the real-window
// tests: they find what to click and what to look at through it, not through fixed positions.
// After every frame drawn, the file named by TARVOK_WIDGET_FILE is replaced by the line "frame"
// and the frame's number, then one line per widget or region: its label, then left, top, right
// and bottom in points of the window, separated by tabs. TARVOK_TREEMAP_PICTURE ("copy",
// "direct") holds the treemap's picture to a lesser way than the best the context offers, so
// that tests can compare the ways.
#include <imgui.h>
#include <toolkit_internals.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include "app/program.hpp"
#include "text/widget_probe.hpp"

namespace {

using tarvok::gui::WidgetProbe;

struct ProbeFile {
    WidgetProbe probe;
    std::string path;
    std::string written;
};

std::string describe(const WidgetProbe& probe) {
    std::string out = "frame\t" + std::to_string(ImGui::GetFrameCount()) + "\n";
    char numbers[96];
    for (const auto& [label, r] : probe.rects) {
        std::snprintf(numbers, sizeof numbers, "\t%.1f\t%.1f\t%.1f\t%.1f\n", r.min.x, r.min.y,
                      r.max.x, r.max.y);
        out += label;
        out += numbers;
    }
    return out;
}

// Written beside and renamed over the old one, so that a reader never sees half a file.
void write(ProbeFile& file) {
    std::string text = describe(file.probe);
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
        static_cast<ProbeFile*>(hook->UserData)->probe.rects.clear();
    };
    ImGui::AddContextHook(ImGui::GetCurrentContext(), &clear);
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
    if (wanted == "copy") options.treemap_picture = tarvok::gui::PictureWay::BackBufferCopy;
    if (wanted == "direct") options.treemap_picture = tarvok::gui::PictureWay::None;
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    static ProbeFile file;
    file.probe.regions = true;
    const char* path = std::getenv("TARVOK_WIDGET_FILE");
    file.path = path != nullptr ? path : "";
    tarvok::gui::run_program(
        std::span<const char* const>(argv, static_cast<std::size_t>(argc)),
        [] {
            if (!file.path.empty()) install(file);
        },
        window_options());
}
