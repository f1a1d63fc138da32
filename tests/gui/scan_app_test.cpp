#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "csv_export.hpp"
#include "glyph_atlas.hpp"
#include "headless.hpp"
#include "icons.hpp"
#include "scan_app.hpp"
#include "widgets.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tarvok;
using namespace tarvok::gui;

std::string label(const char* icon_text, const char* words) {
    return std::string(icon_text) + " " + words;
}

const std::string START = label(icon::START_SCAN, "Start Scan");
const std::string BROWSE = label(icon::BROWSE, "Browse");
const std::string NEW_SCAN = label(icon::NEW_SCAN, "New Scan");
const std::string EXPORT = label(icon::EXPORT_CSV, "Export CSV");
const std::string TRY_AGAIN = label(icon::TRY_AGAIN, "Try Again");

// A directory of its own under the system's temporary directory, removed afterwards.
class TempDir {
public:
    TempDir() {
        path_ = fs::temp_directory_path() /
                ("tarvok-app-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const fs::path& path() const { return path_; }
    void write(const std::string& name, std::size_t bytes) const {
        std::ofstream(path_ / name) << std::string(bytes, 'x');
    }

private:
    fs::path path_;
};

FileNode tree_with_children(const std::vector<std::pair<std::string, std::uint64_t>>& files) {
    FileNode root = make_root("/scanned/root");
    for (const auto& [name, size] : files) insert_file(root, name, size);
    compute_sizes(root);
    sort_by_size(root);
    return root;
}

class ScanAppTest : public ::testing::Test {
protected:
    ScanAppTest() { ImGui::GetIO().UserData = &probe_; }

    // One frame; returns the text drawn in the main window, captured through ImGui's logging
    // (which stops at the end of the first top-level window, so floating windows are left out).
    std::string frame() {
        probe_.rects.clear();
        std::string text;
        ImGuiIO& io = ImGui::GetIO();
        io.ClipboardUserData = &text;
        io.SetClipboardTextFn = [](void* user, const char* t) {
            *static_cast<std::string*>(user) = t;
        };
        ui_.frame([&] {
            ImGui::LogToClipboard();
            app_.update();
            ImGui::LogFinish();
        });
        return text;
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }

    [[nodiscard]] bool shows(const std::string& widget) const {
        return probe_.rects.contains(widget);
    }

    // Clicks a widget where the latest frame laid it out.
    void click(const std::string& widget) {
        frame();
        ASSERT_TRUE(shows(widget)) << widget;
        ui_.click(probe_.rects.at(widget).centre(), [&] { app_.update(); });
        ui_.mouse_at({-100.0f, -100.0f});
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

    // Frames until the scan has handed over its result, with a generous bound.
    void finish_scan() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!state_is<Finished>() && std::chrono::steady_clock::now() < deadline) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(state_is<Finished>());
    }

    HeadlessUi ui_;
    WidgetProbe probe_;
    std::vector<std::optional<std::string>> picker_starts_;
    std::optional<std::string> picker_answer_;
    ScanApp app_{"initial", [this](std::optional<std::string> start) {
                     picker_starts_.push_back(std::move(start));
                     return picker_answer_;
                 }};
};

TEST_F(ScanAppTest, MissingPathIsReportedInTheMessageWindowUntilOk) {
    app_.path_input = "/no/such/tarvok/folder";
    frames(2);
    click(START);
    EXPECT_TRUE(state_is<Idle>());
    ASSERT_EQ(app_.status_message, "Path does not exist: /no/such/tarvok/folder");
    // The ready screen stays behind the message window.
    EXPECT_NE(frame().find("Ready to scan"), std::string::npos);
    EXPECT_TRUE(shows("OK"));
    click("OK");
    EXPECT_FALSE(app_.status_message.has_value());
    frame();
    EXPECT_FALSE(shows("OK"));
}

TEST_F(ScanAppTest, ScanOfAFolderGoesThroughScanningToItsResult) {
    TempDir dir;
    dir.write("big.bin", 300);
    dir.write("small.txt", 10);
    app_.path_input = dir.path().string();
    frames(2);
    click(START);
    EXPECT_FALSE(app_.status_message.has_value());
    EXPECT_FALSE(state_is<Idle>());
    finish_scan();
    frame();
    ASSERT_TRUE(app_.navigation_stack.has_value());
    ASSERT_EQ(app_.navigation_stack->size(), 1u);
    const FileNode& root = app_.navigation_stack->front();
    EXPECT_EQ(root.name, dir.path().filename().string());
    EXPECT_EQ(root.size, 310u);
    EXPECT_EQ(app_.selected_index, 0u);
    EXPECT_TRUE(shows(EXPORT));
    EXPECT_TRUE(shows(NEW_SCAN));
}

TEST_F(ScanAppTest, AFileIsAcceptedAsAStartPath) {
    TempDir dir;
    dir.write("only.txt", 5);
    app_.path_input = (dir.path() / "only.txt").string();
    frames(2);
    click(START);
    EXPECT_FALSE(app_.status_message.has_value());
    finish_scan();
}

TEST_F(ScanAppTest, ScanningScreenShowsZeroAndStartingBeforeTheFirstPath) {
    auto progress = std::make_shared<ScanProgress>();
    store(Scanning{progress, std::make_shared<std::atomic<bool>>(false)});
    std::string text = frame();
    EXPECT_NE(text.find("Files scanned: 0"), std::string::npos);
    EXPECT_NE(text.find("Starting..."), std::string::npos);
    progress->files_scanned.store(42);
    progress->current_path = "/data/\xFF.bin";
    text = frame();
    EXPECT_NE(text.find("Files scanned: 42"), std::string::npos);
    EXPECT_NE(text.find("/data/\xEF\xBF\xBD.bin"), std::string::npos);  // shown lossily
}

TEST_F(ScanAppTest, StartScanDoesNothingOutsideIdle) {
    TempDir dir;
    app_.path_input = dir.path().string();
    const std::vector<ScanState> states = {
        Scanning{std::make_shared<ScanProgress>(), std::make_shared<std::atomic<bool>>(false)},
        Finished{tree_with_children({{"a", 1}}), {}},
        Failed{"broken"},
    };
    for (const ScanState& state : states) {
        store(state);
        frames(2);
        click(START);
        frame();
        std::lock_guard lock(app_.shared_state->mutex);
        EXPECT_EQ(app_.shared_state->state.index(), state.index());
    }
}

TEST_F(ScanAppTest, NewScanDropsTheResultAndEnablesStartAgain) {
    store(Finished{tree_with_children({{"a", 3}, {"b", 2}}), {}});
    frames(2);
    app_.selected_index = 1;
    click(NEW_SCAN);
    EXPECT_TRUE(state_is<Idle>());
    EXPECT_FALSE(app_.navigation_stack.has_value());
    EXPECT_EQ(app_.selected_index, 0u);
    EXPECT_NE(frame().find("Ready to scan"), std::string::npos);

    app_.path_input = "/no/such/tarvok/folder";
    click(START);  // enabled again: the start request runs and reports the path
    EXPECT_TRUE(app_.status_message.has_value());
}

TEST_F(ScanAppTest, MessageOutlivesNewScanAndStartUntilOk) {
    TempDir dir;
    store(Finished{tree_with_children({{"a", 3}}), {}});
    app_.status_message = "line one\n\nline three";
    frames(2);
    click(NEW_SCAN);
    EXPECT_EQ(app_.status_message, "line one\n\nline three");
    app_.path_input = dir.path().string();
    click(START);
    EXPECT_EQ(app_.status_message, "line one\n\nline three");
    finish_scan();
    click("OK");
    EXPECT_FALSE(app_.status_message.has_value());
}

TEST_F(ScanAppTest, TryAgainReturnsFromFailureKeepingThePath) {
    app_.path_input = "/kept/path";
    store(Failed{"disk on fire"});
    const std::string text = frame();
    EXPECT_NE(text.find(std::string(icon::ERROR) + " Error: disk on fire"), std::string::npos);
    EXPECT_FALSE(shows(NEW_SCAN));
    click(TRY_AGAIN);
    EXPECT_TRUE(state_is<Idle>());
    EXPECT_EQ(app_.path_input, "/kept/path");
}

TEST_F(ScanAppTest, FirstFinishedFrameStartsAtTheRootWithTheFirstChild) {
    app_.selected_index = 5;
    store(Finished{tree_with_children({{"a", 3}, {"b", 2}, {"c", 1}}), {}});
    frame();
    ASSERT_TRUE(app_.navigation_stack.has_value());
    EXPECT_EQ(app_.navigation_stack->size(), 1u);
    EXPECT_EQ(app_.selected_index, 0u);
    app_.selected_index = 5;
    frame();
    EXPECT_EQ(app_.selected_index, 2u);  // clamped to the last of three children
}

TEST_F(ScanAppTest, AnEmptyDirectoryKeepsTheSelectionIndex) {
    store(Finished{make_root("/empty"), {}});
    frame();
    app_.selected_index = 7;
    frame();
    EXPECT_EQ(app_.selected_index, 7u);
}

TEST_F(ScanAppTest, ExportWritesBesideTheScannedFolderAndReports) {
    TempDir dir;
    fs::create_directories(dir.path() / "scanned");
    app_.path_input = (dir.path() / "scanned").string();
    store(Finished{tree_with_children({{"a", 3}}), {}});
    frames(2);
    click(EXPORT);
    ASSERT_TRUE(app_.status_message.has_value());
    EXPECT_NE(app_.status_message->find("Export successful!"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir.path() / EXPORT_FILE_NAME));
}

TEST_F(ScanAppTest, BrowseReplacesThePathOnlyWhenAFolderIsChosen) {
    struct Case {
        std::string before;
        std::optional<std::string> answer;
        std::optional<std::string> expected_start;
        std::string after;
    };
    const std::vector<Case> cases = {
        {"/old", std::string("/picked"), std::string("/old"), "/picked"},
        {"/old", std::nullopt, std::string("/old"), "/old"},
        {"", std::string("/picked"), std::nullopt, "/picked"},
        {"/old", std::string("/bad\xFF"), std::string("/old"), "/bad\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        app_.path_input = c.before;
        picker_answer_ = c.answer;
        picker_starts_.clear();
        click(BROWSE);
        ASSERT_EQ(picker_starts_.size(), 1u);
        EXPECT_EQ(picker_starts_[0], c.expected_start);
        EXPECT_EQ(app_.path_input, c.after);
        EXPECT_TRUE(state_is<Idle>());  // browsing never starts a scan
    }
}

}  // namespace

TEST(ScanAppGlyphs, ShownNamesAndPathsAreNotedForTheAtlas) {
    HeadlessUi ui;
    GlyphAtlas glyphs;
    glyphs.rebuild(ImGui::GetIO(), 1.0f);
    ScanApp app(
        "/pfad/\xCE\xBB", [](auto) { return std::optional<std::string>(); }, &glyphs);
    FileNode root = make_root("/\xD0\xBA\xD0\xBE\xD1\x80\xD0\xB5\xD0\xBD\xD1\x8C");  // "корень"
    insert_file(root, "\xE4\xB8\xAD.txt", 1);                                        // "中.txt"
    {
        std::lock_guard lock(app.shared_state->mutex);
        app.shared_state->state = Finished{std::move(root), {}};
    }
    app.status_message = "\xE3\x81\x82";  // "あ"
    ui.frame([&] { app.update(); });
    for (const char32_t c : {U'\u03BB', U'\u043A', U'\u4E2D', U'\u3042'}) {
        EXPECT_TRUE(glyphs.wanted().contains(c)) << static_cast<unsigned>(c);
    }
    EXPECT_TRUE(glyphs.needs_rebuild());
}
