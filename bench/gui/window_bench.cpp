// Frames of the real window, drawing included: the shell, ScanApp and the OpenGL renderer on a
// generated directory, with the pointer on one of its treemap tiles so that the tooltip shows.
// Needs a display (Xvfb serves). Each frame is timed in wall time between two glFinish calls,
// vsync off. One line per case: "case=<name> ms_median=<x> ms_max=<y>", plus the frames the
// directory took to appear after entering it ("<dir>: shown after N frames, M ms", the frames
// meanwhile as case <dir>_until_shown, and before that the frame from which the table shows it
// and when its tiles were laid out); each result is handed over as a scan's worker hands it, a
// large root surveyed beforehand beside the frames ("<dir>: surveyed by the scan's worker in N
// ms", the scan's time, not the window's);
// dir_200k_shaped holds names in Arabic, Hebrew and Devanagari, which are all drawn shaped;
// *_steady frames change nothing, *_selection_moves frames each select another tile,
// *_hover_moves frames each find the pointer further across the crowd of tiles thinner than a
// point, with the tooltip of any tile it lies on. dir_1m (a million entries) is timed until
// shown only. "direct" gives the application no image at all, so it draws every tile every
// frame, as the window did before it kept the treemap as a picture: the peer. "fallback" keeps
// no picture but shows the crowd's pixels, as the window does where it cannot keep one.
// The idle cases leave the window to its own loop for 10 s with no input, on the ready screen,
// the failure screen, the scanning screen of a scan whose count and path stand still (as one
// waiting on a server that does not answer), the message window and the 200,000-entry directory
// with a tooltip shown, and print the CPU time of the whole process over that time (the
// renderer's threads included) as a share of one core, and the frames drawn:
// "case=idle_<screen> cpu_pct=<x> frames=<n>"; "no-idle" leaves them out.
//   window_bench [frames=200] [direct|fallback] [no-idle]
#include <imgui.h>
#include <toolkit_internals.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/scan_app.hpp"
#include "app/scan_worker.hpp"
#include "bench_trees.hpp"
#include "measure.hpp"
#include "shell/shell.hpp"
#include "text/glyph_advances.hpp"
#include "widgets/theme.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using tarvok::gui::ScanApp;
using tarvok::gui::Shell;

constexpr auto SHOW_DEADLINE = std::chrono::minutes(5);
constexpr auto IDLE_STRETCH = std::chrono::seconds(10);

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double timed_frame(Shell& shell, ScanApp& app) {
    shell.finish();
    const auto start = Clock::now();
    shell.frame(app);
    shell.finish();
    return ms_between(start, Clock::now());
}

bool treemap_shown(const ScanApp& app) {
    const auto& scene = app.result_cache.treemap;
    return app.navigation_stack && scene.shown() && !scene.tiles().empty();
}

void report(const std::string& name, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("case=%s ms_median=%.3f ms_max=%.3f\n", name.c_str(), ms[ms.size() / 2], ms.back());
    std::fflush(stdout);
}

std::unique_ptr<ScanApp> make_app(Shell& shell, bool direct) {
    return std::make_unique<ScanApp>(
        "/home/user", [](auto) { return std::optional<std::string>(); }, &shell.glyphs(),
        direct ? nullptr : &shell.treemap_image(), tarvok::gui::system_storage(), shell.wake());
}

// The result as a scan's worker hands it over: a large root surveyed beforehand with the
// window's font, beside the frames (the scan's time, said here, not the window's).
void show_directory(Shell& shell, ScanApp& app, const std::string& name, std::size_t children,
                    bool shaped = false) {
    shell.frame(app);  // the window's font, as it draws
    tarvok::FileNode root = bench::flat_directory(children, shaped);
    const auto start = Clock::now();
    tarvok::gui::Finished finished = tarvok::gui::finished_scan(
        std::move(root), {},
        tarvok::gui::RootSurveyor{
            tarvok::gui::GlyphAdvances::current().owned(),
            std::make_shared<tarvok::PartsPool>(tarvok::gui::SURVEY_PARTS_MOST)});
    if (finished.root_survey) {
        std::printf("%s: surveyed by the scan's worker in %.0f ms\n", name.c_str(),
                    ms_between(start, Clock::now()));
    }
    std::lock_guard lock(app.shared_state->mutex);
    app.shared_state->state = std::move(finished);
}

// The window's own loop, left alone for a stretch once what it shows has settled.
void idle_case(Shell& shell, const std::string& name, ScanApp& app) {
    shell.run(app, Clock::now() + std::chrono::seconds(3));
    const std::uint64_t frames = shell.frames_drawn();
    const double cpu = bench::process_cpu_ms();
    const auto start = Clock::now();
    shell.run(app, start + IDLE_STRETCH);
    const double wall = ms_between(start, Clock::now());
    std::printf("case=%s cpu_pct=%.2f frames=%llu\n", name.c_str(),
                100.0 * (bench::process_cpu_ms() - cpu) / wall,
                static_cast<unsigned long long>(shell.frames_drawn() - frames));
    std::fflush(stdout);
}

void idle_cases(Shell& shell) {
    auto ready = make_app(shell, false);
    idle_case(shell, "idle_ready", *ready);
    auto failed = make_app(shell, false);
    {
        std::lock_guard lock(failed->shared_state->mutex);
        failed->shared_state->state = tarvok::gui::Failed{"the scan could not start"};
    }
    idle_case(shell, "idle_failed", *failed);
    {
        auto still = make_app(shell, false);
        std::unique_lock lock(still->shared_state->mutex);
        still->shared_state->state = tarvok::gui::Scanning{
            std::make_shared<tarvok::ScanProgress>(), std::make_shared<std::atomic<bool>>(false)};
        lock.unlock();
        idle_case(shell, "idle_scan_standing_still", *still);
    }
    auto message = make_app(shell, false);
    message->status_message = "Path does not exist: /home/user/nowhere";
    idle_case(shell, "idle_message", *message);
    auto result = make_app(shell, false);
    show_directory(shell, *result, "idle_result", 200000);
    const auto start = Clock::now();
    while (!treemap_shown(*result) && Clock::now() - start < SHOW_DEADLINE) shell.frame(*result);
    const auto& scene = result->result_cache.treemap;
    if (!treemap_shown(*result)) {
        std::printf("fault: no treemap for case idle_result\n");
        return;
    }
    shell.point_at(scene.rect(scene.tiles().size() / 2).GetCenter());
    idle_case(shell, "idle_result", *result);
}

// Frames from the directory's arrival until its whole treemap is on screen; false if it never is.
// Also says when its tiles were laid out: from then on they answer the pointer.
bool until_shown(Shell& shell, ScanApp& app, const std::string& name) {
    const auto start = Clock::now();
    std::vector<double> ms;
    std::optional<std::pair<std::size_t, double>> laid_out;
    std::optional<std::size_t> in_table;
    while (!treemap_shown(app) && Clock::now() - start < SHOW_DEADLINE) {
        ms.push_back(timed_frame(shell, app));
        if (!in_table && app.navigation_stack) in_table = ms.size();
        if (!laid_out && app.result_cache.treemap.laid_out()) {
            laid_out.emplace(ms.size(), ms_between(start, Clock::now()));
        }
    }
    if (!treemap_shown(app)) {
        std::printf("fault: no treemap for case %s\n", name.c_str());
        return false;
    }
    if (in_table) std::printf("%s: in the table from frame %zu\n", name.c_str(), *in_table);
    if (laid_out) {
        std::printf("%s: laid out after %zu frames, %.0f ms\n", name.c_str(), laid_out->first,
                    laid_out->second);
    }
    std::printf("%s: shown after %zu frames, %.0f ms\n", name.c_str(), ms.size(),
                ms_between(start, Clock::now()));
    report(name + "_until_shown", ms);
    return true;
}

// The pointer moved every frame a few window units on, from the middle of the treemap through
// the crowd of tiles thinner than a point to its far corner, as a user sweeping across it moves
// it. The window system reports whole units, which meet a tile that thin (its drawn rectangle
// has no width or height) only by chance: the tooltip shows over the larger tiles on the way.
void hover_moves(Shell& shell, ScanApp& app, const std::string& name, int frames) {
    const ImRect area = app.result_cache.treemap.area();
    const ImVec2 from = area.GetCenter();
    const ImVec2 to(area.Max.x - 2.0f, area.Max.y - 2.0f);
    std::vector<double> ms;
    int with_tooltip = 0;
    for (int i = 0; i < frames; ++i) {
        const ImVec2 at = ImLerp(from, to, static_cast<float>(i) / static_cast<float>(frames - 1));
        shell.point_at(ImVec2(std::floor(at.x), std::floor(at.y)));
        ms.push_back(timed_frame(shell, app));
        const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
        if (tip != nullptr && tip->Active) ++with_tooltip;
    }
    std::printf("%s_hover_moves: tooltip on %d of %d frames\n", name.c_str(), with_tooltip, frames);
    report(name + "_hover_moves", ms);
}

void steady_case(Shell& shell, const std::string& name, std::size_t children, int frames,
                 bool direct, bool shaped = false) {
    auto app = make_app(shell, direct);
    show_directory(shell, *app, name, children, shaped);
    if (!until_shown(shell, *app, name)) return;
    const auto& scene = app->result_cache.treemap;
    shell.point_at(scene.rect(scene.tiles().size() / 2).GetCenter());
    for (int i = 0; i < 5; ++i) timed_frame(shell, *app);
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) ms.push_back(timed_frame(shell, *app));
    report(name + "_steady", ms);

    // The selection moving every frame, as a click on another row moves it: between the largest
    // tile and tiles of the crowd thinner than a pixel, whose surroundings hold many tiles.
    const std::size_t count = scene.tiles().size();
    const std::size_t targets[] = {0, count - 1, count / 2, 3, count * 3 / 4, 1};
    std::vector<double> moves;
    for (int i = 0; i < frames / 4; ++i) {
        app->selected_index = targets[static_cast<std::size_t>(i) % std::size(targets)];
        moves.push_back(timed_frame(shell, *app));
    }
    report(name + "_selection_moves", moves);
    if (children >= 100000) hover_moves(shell, *app, name, frames / 4);
}

// Only until the treemap is whole: a crowd this large is what entering a directory meets first.
void shown_case(Shell& shell, const std::string& name, std::size_t children, bool direct) {
    auto app = make_app(shell, direct);
    show_directory(shell, *app, name, children);
    until_shown(shell, *app, name);
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 200;
    bool direct = false;
    bool idle = true;
    tarvok::gui::WindowOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "direct") {
            direct = true;
        } else if (arg == "fallback") {
            options.treemap_picture = tarvok::gui::PictureWay::None;
        } else if (arg == "no-idle") {
            idle = false;
        } else {
            frames = std::max(10, std::atoi(arg.c_str()));
        }
    }
    options.vsync = false;
    auto shell = Shell::open(options);
    if (!shell) {
        std::printf("fault: %s\n", shell.error().description.c_str());
        return 1;
    }
    tarvok::gui::apply_theme(ImGui::GetStyle());
    steady_case(*shell.value(), "dir_1k", 1000, frames, direct);
    steady_case(*shell.value(), "dir_200k", 200000, frames, direct);
    // Names in Arabic, Hebrew and Devanagari, every one drawn shaped.
    steady_case(*shell.value(), "dir_200k_shaped", 200000, frames, direct, true);
    shown_case(*shell.value(), "dir_1m", 1000000, direct);
    if (!direct && idle) idle_cases(*shell.value());
    return 0;
}
