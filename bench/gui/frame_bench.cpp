// Frame cost of the whole application over finished scans, headless (ImGui with its fonts, no
// renderer). One line per case: "case=<name> ms_median=<x> ms_max=<y> peak_mib=<z>", times in
// CPU time of this thread for whole frames (NewFrame, ScanApp::update, Render). Cases named
// *_recomputed are the peer: the same frames with nothing kept from one frame to the next, as a
// straightforward build lays out, measures and paints everything anew (all threads' CPU time).
//   dir_*_first_frame  the frame that first shows a directory entered from its parent, over
//                      several entries (the first one meets memory never touched before)
//   dir_100k_resize    frames while the window's size changes every frame, then those until
//                      the treemap is back for the final size
//   mem_*              a tree's peak memory once built, and once its root and a few of its
//                      directories have been shown and entered (the million-file one in a
//                      child process, so that each peak is its own)
//   frame_bench [steady_frames]
#include <imgui.h>
#include <toolkit_internals.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../../tests/gui/fake_panel_image.hpp"
#include "../../tests/gui/headless.hpp"
#include "app/scan_app.hpp"
#include "app/scan_worker.hpp"
#include "bench_trees.hpp"
#include "layout/treemap_layout.hpp"
#include "measure.hpp"
#include "platform/allocator_tuning.hpp"
#include "text/glyph_advances.hpp"
#include "text/icons.hpp"
#include "treemap/treemap_paint.hpp"
#include "widgets/widget_probe.hpp"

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

constexpr auto SHOW_DEADLINE = std::chrono::seconds(120);
constexpr auto FRAME_GAP = std::chrono::milliseconds(2);

// The application in a headless window, as the shell drives it, keeping its treemap in a
// picture as the window does (the picture's painting by OpenGL is not part of these figures).
class Bench {
public:
    Bench() {
        as_in_the_window();
        ImGui::GetIO().UserData = &probe_;
    }

    // As a scan's worker hands a result over: a large root surveyed beforehand, with the font
    // the window has once it draws.
    void show(FileNode root) {
        frame();
        tarvok::gui::Finished finished = tarvok::gui::finished_scan(
            std::move(root), {},
            tarvok::gui::RootSurveyor{
                tarvok::gui::GlyphAdvances::current().owned(),
                std::make_shared<tarvok::PartsPool>(tarvok::gui::SURVEY_PARTS_MOST)});
        std::lock_guard lock(app.shared_state->mutex);
        app.shared_state->state = std::move(finished);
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

    // Frames until the treemap shows its tiles, the first one included, at a display's pace:
    // large directories are laid out beside the frames.
    std::vector<double> frames_until_treemap() {
        const auto deadline = std::chrono::steady_clock::now() + SHOW_DEADLINE;
        std::vector<double> ms;
        do {
            if (!ms.empty()) std::this_thread::sleep_for(FRAME_GAP);
            ms.push_back(frame());
        } while (!treemap_shown() && std::chrono::steady_clock::now() < deadline);
        if (!treemap_shown()) std::printf("fault: no treemap shown\n");
        return ms;
    }

    [[nodiscard]] bool treemap_shown() const {
        const auto& scene = app.result_cache.treemap;
        return scene.shown() && !scene.tiles().empty();
    }

    void resize(ImVec2 display) { ImGui::GetIO().DisplaySize = display; }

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
    FakePanelImage image_{false};

public:
    ScanApp app{"/home/user", [](auto) { return std::optional<std::string>(); }, nullptr, &image_};
};

Timing single(double ms) {
    return {ms, ms};
}

// Peak memory of a 500,000-file result: right after the tree is built, and after the root and
// a few of its directories have been shown and entered.
void memory_case(const std::string& name, std::size_t dirs) {
    const double start = cpu_ms();
    FileNode root = bench::nested_tree(dirs, 1000);
    report(name + "_tree_built", single(cpu_ms() - start));
    const double built = peak_mib();
    Bench b;
    b.show(std::move(root));
    std::vector<double> ms = b.frames_until_treemap();
    for (std::size_t d = 0; d < 3; ++d) {
        const FileNode entered = b.app.navigation_stack->front().children[d];
        b.app.navigation_stack->push_back(entered);
        for (double t : b.frames_until_treemap()) ms.push_back(t);
        b.app.navigation_stack->pop_back();
        for (double t : b.frames(2)) ms.push_back(t);
    }
    report(name + "_views_shown", summarise(ms));
    std::printf("memory %s: peak after the scan %.1f MiB, after the views %.1f MiB, ratio %.3f\n",
                name.c_str(), built, peak_mib(), peak_mib() / built);
}

void directory_case(const std::string& name, std::size_t children, int frames) {
    Bench b;
    b.show(bench::flat_directory(children));
    b.mouse_at(ImVec2(-1, -1));
    const std::vector<double> first = b.frames_until_treemap();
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
        // Every thread's time: large directories are laid out beside the frames.
        const double start = bench::process_cpu_ms();
        b.frames_until_treemap();
        peer.push_back(bench::process_cpu_ms() - start);
        check_tooltip();
    }
    report(name + "_recomputed_hover", summarise(peer));
}

// A root holding one directory of `children` files: the frame that shows it when entered,
// `entries` times (going up in between).
void first_frame_case(const std::string& name, std::size_t children, int entries) {
    FileNode root = tarvok::make_root("/home/user");
    {
        FileNode big = bench::flat_directory(children);
        big.name = "big";
        root.children.mut().push_back(std::move(big));
        tarvok::compute_sizes(root);
    }
    Bench b;
    b.show(std::move(root));
    b.mouse_at(ImVec2(-1, -1));
    b.frames_until_treemap();
    std::vector<double> first;
    for (int i = 0; i < entries; ++i) {
        const FileNode entered = b.app.navigation_stack->front().children[0];
        b.app.navigation_stack->push_back(entered);
        first.push_back(b.frame());
        b.frames_until_treemap();
        b.app.navigation_stack->pop_back();
        b.frames_until_treemap();
    }
    report(name + "_first_frame", summarise(first));
}

// A directory of 100,000 files while the window is dragged larger and smaller, one step a frame;
// then the frames until the treemap shows the final size, which must be its exact layout.
void resize_case(int frames) {
    Bench b;
    b.show(bench::flat_directory(100000));
    b.mouse_at(ImVec2(-1, -1));
    b.frames_until_treemap();
    std::vector<double> ms;
    ImVec2 display(1000, 700);
    for (int i = 0; i < frames; ++i) {
        const float step = i < frames / 2 ? 3.0f : -2.0f;
        display = ImVec2(display.x + step, display.y + step);
        b.resize(display);
        ms.push_back(b.frame());
    }
    for (double t : b.frames_until_treemap()) ms.push_back(t);
    report("dir_100k_resize", summarise(ms));
    const auto& scene = b.app.result_cache.treemap;
    const ImRect last = scene.rect(scene.tiles().size() - 1);
    const auto& children = b.app.navigation_stack->back().children;
    const auto exact = tarvok::layout_treemap(tarvok::as_span(children), scene.area().GetWidth(),
                                              scene.area().GetHeight());
    const ImRect expected = tarvok::gui::tile_rect(scene.area().Min, exact.back());
    if (exact.size() != scene.tiles().size() || last.Min.x != expected.Min.x ||
        last.Max.y != expected.Max.y) {
        std::printf("fault: the treemap does not show the layout of the final size\n");
    }
}

// A 1,000,000-file result (1,000 directories of 1,000 files): its first frame, entering its
// largest directory, and the New Scan click that discards it.
void million_case() {
    Bench b;
    b.show(bench::nested_tree(1000, 1000));
    b.mouse_at(ImVec2(-1, -1));
    const std::vector<double> first = b.frames_until_treemap();
    report("scan_1m_first_frame", single(first.front()));
    report("scan_1m_until_shown", summarise(first));
    b.frames(2);

    // As the tree view's double click does: a copy of the largest directory is pushed after
    // the frame, and the next frame shows it.
    const FileNode largest = b.app.navigation_stack->front().children[0];
    b.app.navigation_stack->push_back(largest);
    const std::vector<double> entered = b.frames_until_treemap();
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
    tarvok::gui::return_freed_trees_to_the_system();  // as the window does
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 100;
    // First, while the process's peak is still its own; the million-file tree in a process of
    // its own.
    std::fflush(stdout);
    if (const pid_t child = fork(); child == 0) {
        memory_case("mem_1m", 1000);
        std::exit(0);
    } else if (child > 0) {
        waitpid(child, nullptr, 0);
    }
    memory_case("mem_500k", 500);
    directory_case("dir_1k", 1000, frames * 3);
    first_frame_case("dir_1k", 1000, 5);
    directory_case("dir_100k", 100000, frames);
    first_frame_case("dir_100k", 100000, 5);
    resize_case(60);
    first_frame_case("dir_1m", 1000000, 3);
    million_case();
    return 0;
}
