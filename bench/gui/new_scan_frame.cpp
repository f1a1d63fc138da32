// Frame times of the finished screen over a 1,000,000-file result: the first frame (which sets
// up the navigation), and the frames of a New Scan click (the one that drops the result
// included), against the peer of freeing the same tree on the calling thread.
//   new_scan_frame [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../tests/gui/headless.hpp"
#include "glyph_atlas.hpp"
#include "icons.hpp"
#include "scan_app.hpp"
#include "widgets.hpp"

namespace {

using namespace tarvok;
using namespace tarvok::gui;
using Clock = std::chrono::steady_clock;

constexpr int DIRS = 1000;
constexpr int FILES_PER_DIR = 1000;

// Files in each directory get sizes 0 to 999, so each directory adds up to 499,500 and they all
// tie in size.
FileNode million_file_tree() {
    FileNode root = make_root("/bench/root");
    for (int d = 0; d < DIRS; ++d) {
        const std::string dir = "dir" + std::to_string(d) + "/";
        for (int f = 0; f < FILES_PER_DIR; ++f) {
            insert_file(root, dir + "file" + std::to_string(f), static_cast<std::uint64_t>(f));
        }
    }
    // Totals come first, because the sort that follows orders by them.
    compute_sizes(root);
    sort_by_size(root);
    return root;
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Wall time of one call, including the destruction of whatever the callable holds locally.
template <class F>
double timed(F&& f) {
    const auto start = Clock::now();
    f();
    return ms_since(start);
}

// Needs at least one value. An even count gives the upper of the two middle values: four runs give
// v[2].
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Run {
    double first_frame = 0;
    double worst_click_frame = 0;
    double inline_free = 0;
};

Run one_run() {
    HeadlessUi ui;
    WidgetProbe probe;
    ImGui::GetIO().UserData = &probe;
    // Declared before the app that is handed its address, so it is destroyed after it.
    GlyphAtlas glyphs;  // as in the window: the app notes what it shows
    ScanApp app(
        "/bench/root", [](auto) { return std::optional<std::string>(); }, &glyphs);
    const auto draw = [&] { app.update(); };
    Run run;
    {
        // The tree is built in this scope, outside the timed frame, and the lock is released
        // before update() runs.
        std::lock_guard lock(app.shared_state->mutex);
        app.shared_state->state = Finished{million_file_tree(), {}};
    }
    run.first_frame = timed([&] { ui.frame(draw); });
    // An untimed frame before the button's place is looked up; at() throws if the probe has no
    // such label.
    ui.frame(draw);
    const ImVec2 button = probe.rects.at(std::string(icon::NEW_SCAN) + " New Scan").centre();
    ui.mouse_at(button);
    // Hover, press and release take a frame each, and the slowest of the three is kept.
    for (const bool down : {false, true, false}) {
        ui.mouse_down(down);
        run.worst_click_frame = std::max(run.worst_click_frame, timed([&] { ui.frame(draw); }));
    }
    if (app.navigation_stack.has_value()) std::fprintf(stderr, "New Scan was not applied\n");

    FileNode peer = million_file_tree();
    // The tree is already built; moving it into a local makes its destructor run before the clock
    // is read.
    run.inline_free = timed([&] { FileNode gone = std::move(peer); });
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and so gives one run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<double> first;
    std::vector<double> click;
    std::vector<double> peer;
    for (int i = 0; i < runs; ++i) {
        const Run r = one_run();
        first.push_back(r.first_frame);
        click.push_back(r.worst_click_frame);
        peer.push_back(r.inline_free);
    }
    const double c = median(click);
    const double p = median(peer);
    std::printf("files: %d, runs: %d (medians)\n", DIRS * FILES_PER_DIR, runs);
    std::printf("first finished frame:          %8.3f ms\n", median(first));
    std::printf("worst New Scan click frame:    %8.3f ms\n", c);
    std::printf("peer, freeing the tree inline: %8.3f ms (click frame / peer = %.4f)\n", p, c / p);
    // The exit status depends on the click median alone: with five runs, two may exceed 16 ms and
    // it still returns 0.
    return c <= 16.0 ? 0 : 1;
}
