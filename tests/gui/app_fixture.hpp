#pragma once

// The whole application in a headless window, driven through its widgets: what a user does,
// frame by frame, without a display.

#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/scan_app.hpp"
#include "headless.hpp"
#include "result_fixture.hpp"
#include "temp_dir.hpp"
#include "text/icons.hpp"
#include "widgets/widget_probe.hpp"

namespace app_test {

namespace fs = std::filesystem;
using namespace tarvok;
using namespace tarvok::gui;

inline std::string label(const char* icon_text, const char* words) {
    return std::string(icon_text) + " " + words;
}

inline const std::string START = label(icon::START_SCAN, "Start Scan");
inline const std::string BROWSE = label(icon::BROWSE, "Browse");
inline const std::string NEW_SCAN = label(icon::NEW_SCAN, "New Scan");
inline const std::string EXPORT = label(icon::EXPORT_CSV, "Export CSV");
inline const std::string TRY_AGAIN = label(icon::TRY_AGAIN, "Try Again");
inline const std::string EXPORT_FAILED = std::string(icon::ERROR) + " Export failed:\n";
inline const std::string EXPORT_DONE = std::string(icon::EXPORT_SUCCESS) + " Export successful!";

using TempDir = tarvok::testing::TempDir;

// A file of `bytes` bytes named `name` in `dir`.
inline void write_file(const TempDir& dir, const std::string& name, std::size_t bytes) {
    std::ofstream(dir.path() / name) << std::string(bytes, 'x');
}

inline FileNode tree_with_children(
    const std::vector<std::pair<std::string, std::uint64_t>>& files) {
    FileNode root = make_root("/scanned/root");
    for (const auto& [name, size] : files) insert_file(root, name, size);
    compute_sizes(root);
    sort_by_size(root);
    return root;
}

// The desktop's commands as the tests see them: each call is recorded and answered with
// `failure` at once, or, when `held`, kept for the test to answer (from a thread of its own).
struct FakeDesktop {
    struct Call {
        std::string command;  // "open" or "show"
        std::string path;
        DesktopReply reply;  // when held
    };
    std::vector<Call> calls;
    std::optional<std::string> failure;
    bool held = false;

    DesktopCommands commands() {
        const auto command = [this](const char* name) {
            return [this, name](const std::string& path, DesktopReply reply) {
                calls.push_back({name, path, held ? reply : nullptr});
                if (!held) reply(failure);
            };
        };
        return {command("open"), command("show")};
    }
};

class ScanAppTest : public ::testing::Test {
protected:
    ScanAppTest() : ScanAppTest(system_storage()) {}
    // The start check and the export made on `storage`; the work off the frame's thread rings
    // `wake` when given.
    explicit ScanAppTest(Storage storage, std::shared_ptr<Wake> wake = nullptr)
        : app_(
              "initial",
              [this](std::optional<std::string> start) {
                  picker_starts_.push_back(std::move(start));
                  return picker_answer_;
              },
              nullptr, nullptr, std::move(storage), std::move(wake), desktop_.commands()) {
        ImGuiIO& io = ImGui::GetIO();
        io.UserData = &probe_;
        io.ClipboardUserData = this;
        io.SetClipboardTextFn = [](void* user, const char* text) {
            auto& test = *static_cast<ScanAppTest*>(user);
            (std::exchange(test.logging_, false) ? test.logged_ : test.clipboard_) = text;
        };
    }

    // One frame, as the window draws it: logging makes ImGui's list clipper lay out every row.
    void quiet_frame() {
        probe_.rects.clear();
        ui_.frame([&] { app_.update(); });
    }

    // One frame; returns the text drawn in the main window, captured through ImGui's logging
    // (which stops at the end of the first top-level window, so floating windows are left out).
    std::string frame() {
        probe_.rects.clear();
        logged_.clear();
        // The log goes to the clipboard as the main window ends, before the frame applies what
        // was asked, a copy among it.
        ui_.frame([&] {
            ImGui::LogToClipboard();
            logging_ = true;
            app_.update();
            ImGui::LogFinish();
            logging_ = false;
        });
        return logged_;
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }

    [[nodiscard]] bool shows(const std::string& widget) const {
        return probe_.rects.contains(widget);
    }

    // Clicks a widget where the latest frame laid it out, then draws frames until what the
    // click asked of the storage is done.
    void click(const std::string& widget) {
        click_only(widget);
        until_answered();
    }

    // Clicks a widget where the latest frame laid it out.
    void click_only(const std::string& widget) {
        frame();
        ASSERT_TRUE(shows(widget)) << widget;
        const ImVec2 at = probe_.rects.at(widget).centre();
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        ASSERT_TRUE(at.x >= 0 && at.y >= 0 && at.x < display.x && at.y < display.y)
            << widget << " is out of sight";
        ui_.click(at, [&] { app_.update(); });
        ui_.mouse_at({-100.0f, -100.0f});
    }

    // Frames while the start check or an export is out, as the window draws them meanwhile.
    void until_answered(int seconds = 60) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (app_.waiting_on_storage() && std::chrono::steady_clock::now() < deadline) {
            quiet_frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(app_.waiting_on_storage());
    }

    // Presses and releases `key`, with Shift or Alt when asked, then lays out a frame to look at.
    std::string press(ImGuiKey key, bool shift = false, bool alt = false) {
        const auto draw = [&] { app_.update(); };
        ui_.key(key, draw, shift, alt);
        until_answered();
        return frame();
    }

    // The clicks of one double click count as a new series only after ImGui's double-click time.
    void double_click_row(int row) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = io.MouseDoubleClickTime;
        frame();
        io.DeltaTime = 1.0f / 60.0f;
        ui_.double_click(name_cell_centre(row), [&] { app_.update(); });
        ui_.mouse_at({-100.0f, -100.0f});
    }

    // Types `path` into the field, starts the scan and waits for its result on screen.
    void scan(const std::string& path, int seconds = 60) {
        app_.path_input = path;
        click(START);
        ASSERT_FALSE(app_.status_message.has_value()) << *app_.status_message;
        finish_scan(seconds);
        until_shown(seconds);
    }

    // Frames until the result or a directory entered is on screen: a large one is surveyed
    // beside the frames first.
    void until_shown(int seconds = 30) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        do {
            frame();
        } while ((!app_.navigation_stack || app_.arriving()) &&
                 std::chrono::steady_clock::now() < deadline);
        ASSERT_TRUE(app_.navigation_stack.has_value());
        ASSERT_FALSE(app_.arriving());
    }

    // Clicks Export CSV, then OK on the message it gives; returns the message.
    std::string export_and_dismiss() {
        click(EXPORT);
        const std::string message = app_.status_message.value_or("<no message>");
        click("OK");
        return app_.status_message.has_value() ? "<not dismissed>" : message;
    }

    template <class T>
    [[nodiscard]] bool state_is() const {
        std::lock_guard lock(app_.shared_state->mutex);
        return std::holds_alternative<T>(app_.shared_state->state);
    }

    void store(ScanState state) {
        std::lock_guard lock(app_.shared_state->mutex);
        app_.shared_state->state = std::move(state);
    }

    // Frames until the scan has handed over its result and a frame has taken it in (the root
    // is then shown, or waits for its survey), with a generous bound.
    void finish_scan(int seconds = 30) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        const auto taken_in = [&] { return app_.navigation_stack || app_.arriving(); };
        while (!(state_is<Finished>() && taken_in()) &&
               std::chrono::steady_clock::now() < deadline) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(state_is<Finished>());
    }

    HeadlessUi ui_;
    WidgetProbe probe_;
    std::vector<std::optional<std::string>> picker_starts_;
    std::optional<std::string> picker_answer_;
    FakeDesktop desktop_;
    // What the program last put on the clipboard, apart from the frames' own logging.
    std::string clipboard_;
    bool logging_ = false;  // the next text for the clipboard is the frame's log
    std::string logged_;
    ScanApp app_;
};

}  // namespace app_test
