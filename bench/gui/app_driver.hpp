#pragma once

// The application in a headless window on a real folder, driven at a display's pace by
// pointer clicks on its widgets, for the benchmarks that measure it whole.
#include <imgui.h>
#include <toolkit_internals.hpp>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../../tests/gui/fake_panel_image.hpp"
#include "../../tests/gui/headless.hpp"
#include "app/scan_app.hpp"
#include "measure.hpp"
#include "widgets/widget_probe.hpp"

namespace bench {

using Clock = std::chrono::steady_clock;

inline constexpr auto FRAME_PERIOD = std::chrono::microseconds(16667);  // a 60 Hz display
inline constexpr auto SCAN_DEADLINE = std::chrono::minutes(10);
inline constexpr int SHOW_LIMIT = 600;  // frames allowed for a directory's views to appear

inline double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One scan as the window saw it: click to result, the frames meanwhile and those that first
// show the result.
struct ScanRun {
    double seconds = 0.0;
    std::vector<double> scanning_ms;
    std::vector<double> shown_ms;
};

// The application in a headless window at 60 frames a second, as the shell drives it.
class Driver {
public:
    explicit Driver(const std::string& folder) {
        as_in_the_window();
        ImGui::GetIO().UserData = &probe_;
        app.path_input = folder;
    }

    double frame() {
        probe_.rects.clear();
        const double start = cpu_ms();
        ui_.frame([this] { app.update(); });
        return cpu_ms() - start;
    }

    std::vector<double> frames(int count) {
        std::vector<double> ms;
        for (int i = 0; i < count; ++i) ms.push_back(frame());
        return ms;
    }

    // Whether the treemap has the tiles of the current directory (its total is that directory's).
    [[nodiscard]] bool treemap_shown() const {
        const auto& scene = app.result_cache.treemap;
        return app.navigation_stack && scene.shown() && !scene.tiles().empty() &&
               scene.total() == app.navigation_stack->back().size;
    }

    // Frames until the treemap is shown, after those already in `ms` (at least one).
    std::vector<double> frames_until_treemap(std::vector<double> ms = {}) {
        while (ms.empty() || (!treemap_shown() && static_cast<int>(ms.size()) < SHOW_LIMIT)) {
            ms.push_back(frame());
        }
        if (!treemap_shown()) std::printf("fault: no treemap shown\n");
        return ms;
    }

    // Points at a widget and holds the button down; release() completes the click. False when
    // the window does not show the widget.
    bool press(const std::string& widget) {
        frame();
        if (!probe_.rects.contains(widget)) {
            std::printf("fault: no widget %s\n", widget.c_str());
            return false;
        }
        ui_.mouse_at(probe_.rects.at(widget).centre());
        frame();
        ui_.mouse_down(true);
        frame();
        return true;
    }

    // The frame that clicks, and so applies what the click asked for.
    double release() {
        ui_.mouse_down(false);
        const double ms = frame();
        ui_.mouse_at({-100.0f, -100.0f});
        return ms;
    }

    // Frames at the display's pace while the start check or an export waits on the storage,
    // as the window draws them; their times.
    std::vector<double> until_answered() {
        std::vector<double> ms;
        while (app.waiting_on_storage()) {
            const auto frame_start = Clock::now();
            ms.push_back(frame());
            while (app.waiting_on_storage() && Clock::now() - frame_start < FRAME_PERIOD) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return ms;
    }

    template <class T>
    [[nodiscard]] bool state_is() const {
        std::lock_guard lock(app.shared_state->mutex);
        return std::holds_alternative<T>(app.shared_state->state);
    }

    // Frames at the display's pace while the scan runs, the click's own frame included; false
    // past the deadline. The result may arrive during a frame, which is then the first to show
    // it: the frame that creates the navigation is never counted as a scanning frame.
    bool wait_for_result(Clock::time_point since, ScanRun& run) {
        while (Clock::now() - since < SCAN_DEADLINE) {
            const auto frame_start = Clock::now();
            const double ms = frame();
            if (app.navigation_stack) {
                run.seconds = seconds_since(since);
                run.shown_ms.push_back(ms);
                return true;
            }
            run.scanning_ms.push_back(ms);
            do {
                if (!state_is<tarvok::gui::Scanning>()) {
                    run.seconds = seconds_since(since);
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } while (Clock::now() - frame_start < FRAME_PERIOD);
        }
        return false;
    }

    // The five frames of a double click at `pos`; the fourth applies it, the fifth shows it.
    std::vector<double> double_click(ImVec2 pos) {
        std::vector<double> ms;
        ui_.mouse_at(pos);
        ms.push_back(frame());
        for (const bool down : {true, false, true, false}) {
            ui_.mouse_down(down);
            ms.push_back(frame());
        }
        ui_.mouse_at({-100.0f, -100.0f});
        return ms;
    }

private:
    HeadlessUi ui_;
    tarvok::gui::WidgetProbe probe_;
    FakePanelImage image_{false};  // the treemap kept as the window keeps it

public:
    tarvok::gui::ScanApp app{"", [](auto) { return std::optional<std::string>(); }, nullptr,
                             &image_};
};

}  // namespace bench
