// Frame cost of the result area, headless: one line per case,
// "case=<name> ms_median=<x> ms_max=<y> peak_mib=<z>". Times are CPU time of the whole frame
// (NewFrame, layout, Render) on this thread.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../../tests/gui/headless.hpp"
#include "file_node.hpp"
#include "result_area.hpp"

namespace {

using tarvok::FileNode;

double cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

double peak_mib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

// File names of the kinds a home directory holds, some long, some not ASCII.
std::string realistic_name(std::mt19937_64& rng, std::size_t i) {
    static constexpr std::array<const char*, 8> stems = {"IMG_2021",
                                                         "report-final",
                                                         "node_modules",
                                                         "Screenshot from 2023-04-01",
                                                         "\xC3\xA9t\xC3\xA9_r\xC3\xA9sum\xC3\xA9",
                                                         "backup",
                                                         "libtarvok-core",
                                                         "data"};
    static constexpr std::array<const char*, 8> extensions = {".jpg", ".docx",   ".so",  ".png",
                                                              ".pdf", ".tar.gz", ".txt", ""};
    std::string name = stems[rng() % stems.size()];
    name += "_" + std::to_string(i);
    if (rng() % 5 == 0) name += " (copy of the copy of an older version)";
    return name + extensions[rng() % extensions.size()];
}

FileNode directory_of(std::size_t children) {
    std::mt19937_64 rng(42);
    FileNode root = tarvok::make_root("/home/user/big");
    const auto parent_path = root.path.as_parent(root.name);
    std::uniform_real_distribution<double> magnitude(0.0, 10.0);
    auto& list = root.children.mut();
    for (std::size_t i = 0; i < children; ++i) {
        FileNode child;
        child.name = realistic_name(rng, i);
        child.size = static_cast<std::uint64_t>(std::pow(10.0, magnitude(rng)));
        child.is_dir = rng() % 10 == 0;
        child.path = tarvok::NodePath::under(parent_path);
        list.push_back(std::move(child));
    }
    tarvok::compute_sizes(root);
    tarvok::sort_by_size(root);
    return root;
}

struct Timing {
    double median = 0.0;
    double max = 0.0;
};

Timing summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

void report(const char* name, const Timing& t) {
    std::printf("case=%s ms_median=%.3f ms_max=%.3f peak_mib=%.1f\n", name, t.median, t.max,
                peak_mib());
    std::fflush(stdout);
}

// First frame (layout and recording) and then steady frames with a tile's tooltip shown.
void run_case(const std::string& name, std::size_t children, int frames) {
    HeadlessUi ui;
    // As the OpenGL 3 renderer does: large draw lists may start new vertex bases.
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    const FileNode root = directory_of(children);
    const std::string location = root.name;
    std::size_t selected = 0;
    tarvok::gui::ResultCache cache;
    tarvok::gui::NavigationRequests requests;
    bool tooltip_shown = false;
    const auto frame = [&] {
        requests = {};
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("result", nullptr, ImGuiWindowFlags_NoDecoration);
        const tarvok::gui::ResultView view{root, root, 0, location, false};
        tarvok::gui::draw_result_area(view, selected, requests, cache);
        ImGui::End();
        tooltip_shown = ImGui::FindWindowByName("##Tooltip_00") != nullptr &&
                        ImGui::FindWindowByName("##Tooltip_00")->Active;
    };
    ui.mouse_at(ImVec2(-1, -1));
    double start = cpu_ms();
    ui.frame(frame);
    report((name + "_first_frame").c_str(), {cpu_ms() - start, cpu_ms() - start});

    // Hover the last tile that is still a few points across, where tiny tiles begin.
    std::size_t hovered = 0;
    for (std::size_t i = 0; i < cache.treemap.tiles().size(); ++i) {
        const ImRect r = cache.treemap.rect(i);
        if (r.GetWidth() >= 3.0f && r.GetHeight() >= 3.0f) hovered = i;
    }
    ui.mouse_at(cache.treemap.rect(hovered).GetCenter());
    for (int i = 0; i < 5; ++i) ui.frame(frame);
    const auto measure = [&](int count, bool recompute) {
        std::vector<double> ms;
        for (int i = 0; i < count; ++i) {
            const double t0 = cpu_ms();
            if (recompute) cache = {};
            ui.frame(frame);
            ms.push_back(cpu_ms() - t0);
            if (!tooltip_shown) std::printf("warning: no tooltip in case %s\n", name.c_str());
        }
        return summarise(ms);
    };
    report((name + "_steady_hover").c_str(), measure(frames, false));
    // The peer: the same frames with nothing kept between them, as a straightforward build
    // lays out, measures and paints everything anew.
    report((name + "_recomputed_hover").c_str(), measure(std::max(frames / 10, 5), true));
}

}  // namespace

int main() {
    run_case("dir_1k", 1000, 300);
    run_case("dir_100k", 100000, 100);
    return 0;
}
