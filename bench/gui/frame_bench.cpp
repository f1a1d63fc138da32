// Frame cost of the whole application over finished scans, headless (ImGui with its fonts, no
// renderer). One line per case: "case=<name> ms_median=<x> ms_max=<y> peak_mib=<z>", times in
// CPU time of this thread for whole frames (NewFrame, ScanApp::update, Render). Cases named
// *_recomputed are the peer: the same frames with nothing kept from one frame to the next, as a
// straightforward build lays out, measures and paints everything anew.
//   frame_bench [steady_frames]
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../../tests/gui/headless.hpp"
#include "app/scan_app.hpp"
#include "bench_trees.hpp"
#include "measure.hpp"
#include "text/icons.hpp"
#include "views/widgets.hpp"

namespace {

using tarvok::FileNode;
using tarvok::gui::ScanApp;

using bench::cpu_ms;

double peak_mib() {
    return bench::status_mib("VmHWM");
}

struct Timing {
    double median = 0.0;
    double max = 0.0;
};

Timing summarise(std::vector<double> ms) {
    if (ms.empty()) return {};
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

void report(const std::string& name, const Timing& t) {
    std::printf("case=%s ms_median=%.3f ms_max=%.3f peak_mib=%.1f\n", name.c_str(), t.median, t.max,
                peak_mib());
    std::fflush(stdout);
}

// The application in a headless window, as the shell drives it.
class Bench {
public:
    Bench() {
        // As the OpenGL 3 renderer does: large draw lists may start new vertex bases.
        ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        ImGui::GetIO().UserData = &probe_;
    }

    void show(FileNode root) {
        std::lock_guard lock(app.shared_state->mutex);
        app.shared_state->state = tarvok::gui::Finished{std::move(root), {}};
    }

    double frame() {
        const double start = cpu_ms();
        ui_.frame([this] { app.update(); });
        return cpu_ms() - start;
    }

    std::vector<double> frames(int count, const std::function<void()>& before = {}) {
        std::vector<double> ms;
        for (int i = 0; i < count; ++i) {
            if (before) before();
            ms.push_back(frame());
        }
        return ms;
    }

    // Frames until the treemap has its tiles (at most `limit`), the first one included.
    std::vector<double> frames_until_treemap(int limit) {
        std::vector<double> ms;
        do {
            ms.push_back(frame());
        } while (app.result_cache.treemap.tiles().empty() && static_cast<int>(ms.size()) < limit);
        return ms;
    }

    void mouse_at(ImVec2 pos) { ui_.mouse_at(pos); }
    void mouse_down(bool down) { ui_.mouse_down(down); }
    ImVec2 widget(const std::string& label) const { return probe_.rects.at(label).centre(); }

    [[nodiscard]] bool tooltip_shown() const {
        const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
        return tip != nullptr && tip->Active;
    }

    // Points at the last tile that is still a few points across, where tiny tiles begin.
    void hover_small_tile() {
        const auto& scene = app.result_cache.treemap;
        std::size_t hovered = 0;
        for (std::size_t i = 0; i < scene.tiles().size(); ++i) {
            const ImRect r = scene.rect(i);
            if (r.GetWidth() >= 3.0f && r.GetHeight() >= 3.0f) hovered = i;
        }
        mouse_at(scene.rect(hovered).GetCenter());
    }

private:
    HeadlessUi ui_;
    tarvok::gui::WidgetProbe probe_;

public:
    ScanApp app{"/home/user", [](auto) { return std::optional<std::string>(); }};
};

Timing single(double ms) {
    return {ms, ms};
}

// Peak memory of a 500,000-file result: right after the tree is built, and after the root and
// a few of its directories have been shown and entered.
void memory_case() {
    const double start = cpu_ms();
    FileNode root = bench::nested_tree(500, 1000);
    report("mem_500k_tree_built", single(cpu_ms() - start));
    const double built = peak_mib();
    Bench b;
    b.show(std::move(root));
    std::vector<double> ms = b.frames_until_treemap(600);
    for (std::size_t d = 0; d < 3; ++d) {
        const FileNode entered = b.app.navigation_stack->front().children[d];
        b.app.navigation_stack->push_back(entered);
        for (double t : b.frames_until_treemap(600)) ms.push_back(t);
        b.app.navigation_stack->pop_back();
        for (double t : b.frames(2)) ms.push_back(t);
    }
    report("mem_500k_views_shown", summarise(ms));
    std::printf("memory: peak after the scan %.1f MiB, after the views %.1f MiB, ratio %.3f\n",
                built, peak_mib(), peak_mib() / built);
}

void directory_case(const std::string& name, std::size_t children, int frames) {
    Bench b;
    b.show(bench::flat_directory(children));
    b.mouse_at(ImVec2(-1, -1));
    const std::vector<double> first = b.frames_until_treemap(600);
    report(name + "_first_frame", single(first.front()));
    report(name + "_until_shown", summarise(first));
    b.hover_small_tile();
    b.frames(5);
    const auto check_tooltip = [&] {
        if (!b.tooltip_shown()) std::printf("warning: no tooltip in case %s\n", name.c_str());
    };
    std::vector<double> steady;
    for (int i = 0; i < frames; ++i) {
        steady.push_back(b.frame());
        check_tooltip();
    }
    report(name + "_steady_hover", summarise(steady));
    std::vector<double> peer;
    for (int i = 0; i < std::max(frames / 10, 5); ++i) {
        b.app.result_cache = {};
        const std::vector<double> rebuilt = b.frames_until_treemap(600);
        double sum = 0.0;
        for (double t : rebuilt) sum += t;
        peer.push_back(sum);
        check_tooltip();
    }
    report(name + "_recomputed_hover", summarise(peer));
}

// A 1,000,000-file result (1,000 directories of 1,000 files): its first frame, entering its
// largest directory, and the New Scan click that discards it.
void million_case() {
    Bench b;
    b.show(bench::nested_tree(1000, 1000));
    b.mouse_at(ImVec2(-1, -1));
    const std::vector<double> first = b.frames_until_treemap(600);
    report("scan_1m_first_frame", single(first.front()));
    report("scan_1m_until_shown", summarise(first));
    b.frames(2);

    // As the tree view's double click does: a copy of the largest directory is pushed after
    // the frame, and the next frame shows it.
    const FileNode largest = b.app.navigation_stack->front().children[0];
    b.app.navigation_stack->push_back(largest);
    const std::vector<double> entered = b.frames_until_treemap(600);
    report("scan_1m_enter_largest_first_frame", single(entered.front()));
    report("scan_1m_enter_largest_until_shown", summarise(entered));
    b.frames(2);

    b.mouse_at(b.widget(std::string(tarvok::gui::icon::NEW_SCAN) + " New Scan"));
    std::vector<double> click;
    for (const bool down : {false, true, false}) {
        b.mouse_down(down);
        click.push_back(b.frame());
    }
    if (b.app.navigation_stack.has_value()) std::printf("warning: New Scan was not applied\n");
    report("scan_1m_new_scan_click", {click.back(), *std::max_element(click.begin(), click.end())});

    // The peer: freeing the same tree on this thread.
    FileNode peer = bench::nested_tree(1000, 1000);
    const double start = cpu_ms();
    { const FileNode gone = std::move(peer); }
    report("scan_1m_free_inline_peer", single(cpu_ms() - start));
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 100;
    memory_case();  // first, while the process's peak is still its own
    directory_case("dir_1k", 1000, frames * 3);
    directory_case("dir_100k", 100000, frames);
    million_case();
    return 0;
}
