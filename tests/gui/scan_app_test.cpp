#include <gtest/gtest.h>
#include <imgui.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app_fixture.hpp"
#include "export/csv_export.hpp"
#include "survey/directory_survey.hpp"
#include "text/glyph_advances.hpp"
#include "text/glyph_atlas.hpp"

namespace {

using namespace app_test;

// The build passes the project's version separately from the label made of it at configure time.
TEST_F(ScanAppTest, TopBarShowsTheProjectVersionMarkedPro) {
    const std::string label = std::string("v") + TARVOK_PROJECT_VERSION + " [PRO]";
    EXPECT_NE(frame().find(label), std::string::npos) << label;
}

TEST_F(ScanAppTest, MissingPathIsReportedInTheMessageWindowUntilOk) {
    app_.path_input = "/no/such/tarvok/folder";
    frames(2);
    click(START);
    // The path is checked by the start request itself: the state is still Idle, so there is no
    // scan to wait for.
    EXPECT_TRUE(state_is<Idle>());
    ASSERT_EQ(app_.status_message, "Path does not exist: /no/such/tarvok/folder");
    // The ready screen stays behind the message window.
    EXPECT_NE(frame().find("Ready to scan"), std::string::npos);
    EXPECT_TRUE(shows("OK"));
    click("OK");
    EXPECT_FALSE(app_.status_message.has_value());
    // In an immediate-mode UI the frame that handles a click has already submitted the button, so
    // its absence is checked a frame later.
    frame();
    EXPECT_FALSE(shows("OK"));
}

TEST_F(ScanAppTest, ScanOfAFolderGoesThroughScanningToItsResult) {
    TempDir dir;
    write_file(dir, "big.bin", 300);
    write_file(dir, "small.txt", 10);
    app_.path_input = dir.path().string();
    frames(2);
    click(START);
    EXPECT_FALSE(app_.status_message.has_value());
    // Such a small scan may already be over here, so the check is that the state has left Idle,
    // not that it is Scanning.
    EXPECT_FALSE(state_is<Idle>());
    finish_scan();
    frame();
    ASSERT_TRUE(app_.navigation_stack.has_value());
    ASSERT_EQ(app_.navigation_stack->size(), 1u);
    const FileNode& root = app_.navigation_stack->front();
    // The root carries the last component of the path, not the whole path, and its size is the sum
    // of its files: 300 + 10 = 310.
    EXPECT_EQ(root.name, dir.path().filename().string());
    EXPECT_EQ(root.size, 310u);
    EXPECT_EQ(app_.selected_index, 0u);
    EXPECT_TRUE(shows(EXPORT));
    EXPECT_TRUE(shows(NEW_SCAN));
}

TEST_F(ScanAppTest, AFileIsAcceptedAsAStartPath) {
    TempDir dir;
    write_file(dir, "only.txt", 5);
    app_.path_input = (dir.path() / "only.txt").string();
    frames(2);
    click(START);
    EXPECT_FALSE(app_.status_message.has_value());
    // The scan is brought to its end before dir goes out of scope, so that it does not outlast its
    // folder.
    finish_scan();
}

TEST_F(ScanAppTest, ScanningScreenShowsZeroAndStartingBeforeTheFirstPath) {
    // The test keeps a handle to the progress it stores, so it can play the worker's part below
    // and change what the next frame shows.
    auto progress = std::make_shared<ScanProgress>();
    store(Scanning{progress, std::make_shared<std::atomic<bool>>(false)});
    std::string text = frame();
    EXPECT_NE(text.find("Files scanned: 0"), std::string::npos);
    EXPECT_NE(text.find("Starting..."), std::string::npos);
    progress->files_scanned.store(42);
    progress->current_path = "/data/\xFF.bin";
    text = frame();
    EXPECT_NE(text.find("Files scanned: 42"), std::string::npos);
    // The byte FF cannot occur in UTF-8, so it is drawn as U+FFFD, whose encoding is EF BF BD.
    EXPECT_NE(text.find("/data/\xEF\xBF\xBD.bin"), std::string::npos);  // shown lossily
}

// A path wider than the window keeps its end in view, where it changes from entry to entry.
TEST_F(ScanAppTest, ScanningScreenShortensALongPathInTheMiddle) {
    probe_.regions = true;
    auto progress = std::make_shared<ScanProgress>();
    store(Scanning{progress, std::make_shared<std::atomic<bool>>(false)});
    std::string deep = "/data";
    for (int i = 0; i < 40; ++i) deep += "/folder-" + std::to_string(i);
    progress->current_path = deep + "/last-one.bin";
    const std::string text = frame();
    EXPECT_EQ(text.find(deep), std::string::npos);
    EXPECT_NE(text.find("/data/\xE2\x80\xA6/folder-"), std::string::npos) << text;
    EXPECT_NE(text.find("/folder-38/folder-39/last-one.bin"), std::string::npos) << text;
    ASSERT_TRUE(probe_.rects.contains("current path"));
    EXPECT_LE(probe_.rects.at("current path").max.x, ImGui::GetIO().DisplaySize.x - 8.0f);
}

TEST_F(ScanAppTest, StartScanDoesNothingOutsideIdle) {
    TempDir dir;
    // The folder exists, so a start held back below is held back by the state and not by a bad
    // path.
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
        // The guard ends with each pass of the loop, before store changes the state again.
        // Comparing index() tells which alternative is held, not what it contains.
        std::lock_guard lock(app_.shared_state->mutex);
        EXPECT_EQ(app_.shared_state->state.index(), state.index());
    }
}

TEST_F(ScanAppTest, NewScanDropsTheResultAndEnablesStartAgain) {
    store(Finished{tree_with_children({{"a", 3}, {"b", 2}}), {}});
    frames(2);
    // Index 1 is valid for two children, so the 0 expected below comes from the reset and not from
    // clamping.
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
    // A real folder lets the start succeed, so it has no message of its own to put in place of the
    // old one.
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
    // The same stale index is tried twice: before the first Finished frame, which resets it to 0
    // along with the new stack, and after it, when a frame only brings it into range.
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

// Every way into a directory (the first frame of a result, a double click, Enter) and out of
// it (Go Up, Backspace) is taken after the layout, on one path: the frame that finds a result
// draws none, and each way counts once there.
TEST_F(ScanAppTest, EveryWayInAndOutOfADirectoryTakesOnePathAfterTheLayout) {
    store(Finished{tree_with_children({{"a/one", 5}, {"b/two", 4}, {"c", 1}}), {}});
    EXPECT_EQ(frame().find("Location:"), std::string::npos) << "drawn before it was entered";
    ASSERT_TRUE(app_.navigation_stack.has_value());
    EXPECT_EQ(app_.navigation_counts().entered, 1u);
    EXPECT_EQ(app_.navigation_counts().left, 0u);

    const auto update = [&] { app_.update(); };
    struct Way {
        const char* name;
        std::function<void()> take;
        const char* shown;
        std::uint64_t entered;
        std::uint64_t left;
    };
    const std::vector<Way> ways = {
        {"double click", [&] { double_click_row(0); }, "a", 2, 0},
        {"Go Up", [&] { click(label(icon::GO_UP, "Go Up")); }, "root", 2, 1},
        {"Enter",
         [&] {
             ui_.click(name_cell_centre(1), update);  // selects "b" and focuses the table
             press(ImGuiKey_Enter);
         },
         "b", 3, 1},
        {"Backspace", [&] { press(ImGuiKey_Backspace); }, "root", 3, 2},
    };
    for (const Way& way : ways) {
        app_.selected_index = 2;
        way.take();
        frame();
        EXPECT_EQ(app_.navigation_stack->back().name, way.shown) << way.name;
        EXPECT_EQ(app_.selected_index, 0u) << way.name;
        EXPECT_EQ(app_.navigation_counts().entered, way.entered) << way.name;
        EXPECT_EQ(app_.navigation_counts().left, way.left) << way.name;
    }
}

// A root of `files` files, and a directory "big" of `big_files` files beside them.
FileNode root_with_big_directory(std::size_t files, std::size_t big_files) {
    FileNode root = make_root("/scanned/root");
    for (std::size_t i = 0; i < files; ++i) {
        std::string name = "file_";
        name += std::to_string(i);
        add_child(root, name, false, 1);
    }
    FileNode& big = add_child(root, "big", true, 0);
    for (std::size_t i = 0; i < big_files; ++i) {
        std::string name = "inner_";
        name += std::to_string(i);
        add_child(big, name, false, 1);
    }
    compute_sizes(root);
    sort_by_size(root);
    return root;
}

// A large result is surveyed beside the frames: until it is, they show what they showed before
// (here nothing: the result was stored without a scan); then the root, measured as a survey of
// it on this thread measures it.
TEST_F(ScanAppTest, ALargeResultIsShownOnceSurveyed) {
    store(Finished{root_with_big_directory(SURVEYED_APART_FROM, 10), {}});
    frame();
    EXPECT_NE(app_.arriving(), app_.navigation_stack.has_value());
    until_shown();
    const ChildList& shown = app_.navigation_stack->back().children;
    EXPECT_EQ(shown.size(), SURVEYED_APART_FROM + 1);
    ui_.frame([&] {
        tarvok::PartsPool pool(tarvok::gui::SURVEY_PARTS_MOST);
        const DirectorySurvey direct = survey_directory(shown, GlyphAdvances::current(), pool);
        ASSERT_NE(app_.shown_survey(), nullptr);
        EXPECT_EQ(app_.shown_survey()->widest_name, direct.widest_name);
        EXPECT_EQ(app_.shown_survey()->widest_size, direct.widest_size);
    });
}

// Entering a large directory: every frame shows either its parent, while it waits for its
// survey, or the directory itself; never a directory without its survey.
TEST_F(ScanAppTest, ALargeDirectoryEnteredIsShownOnceSurveyed) {
    store(Finished{root_with_big_directory(3, SURVEYED_APART_FROM), {}});
    until_shown();
    ASSERT_EQ(app_.navigation_stack->back().children[0].name, "big");
    double_click_row(0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (app_.arriving() && std::chrono::steady_clock::now() < deadline) {
        EXPECT_EQ(app_.navigation_stack->size(), 1u);
        frame();
    }
    ASSERT_FALSE(app_.arriving());
    ASSERT_EQ(app_.navigation_stack->size(), 2u);
    const ChildList& big = app_.navigation_stack->back().children;
    ASSERT_EQ(big.size(), SURVEYED_APART_FROM);
    ASSERT_NE(app_.shown_survey(), nullptr);
    ui_.frame([&] {
        tarvok::PartsPool pool(tarvok::gui::SURVEY_PARTS_MOST);
        EXPECT_EQ(app_.shown_survey()->widest_name,
                  survey_directory(big, GlyphAdvances::current(), pool).widest_name);
    });
}

TEST_F(ScanAppTest, AnEmptyDirectoryKeepsTheSelectionIndex) {
    store(Finished{make_root("/empty"), {}});
    frame();
    // Without children there is no last index to clamp to, and an unsigned count of 0 less one
    // would wrap around, so the index stays as it is.
    app_.selected_index = 7;
    frame();
    EXPECT_EQ(app_.selected_index, 7u);
}

TEST_F(ScanAppTest, ExportWritesBesideTheScannedFolderAndReports) {
    TempDir dir;
    fs::create_directories(dir.path() / "scanned");
    // The state is stored without a scan, so this field is all that ties the result to dir. The
    // export goes into the parent of dir/scanned, which is dir.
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
        // Holds no value when the dialog is closed without a choice; the path then stays.
        std::optional<std::string> answer;
        // The folder the picker is asked to open at. An empty field gives it no value rather than
        // an empty path.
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
        // Cleared for each case, so that the count of 1 below covers this click alone.
        picker_starts_.clear();
        click(BROWSE);
        ASSERT_EQ(picker_starts_.size(), 1u);
        EXPECT_EQ(picker_starts_[0], c.expected_start);
        EXPECT_EQ(app_.path_input, c.after);
        EXPECT_TRUE(state_is<Idle>());  // browsing never starts a scan
    }
}

// A folder whose name is not UTF-8 ("caf" and Latin-1 "é"), picked with Browse: the field shows
// its text, yet the folder's own bytes are scanned and the export goes beside it, until the user
// edits the field; from then on the typed text is the path, even when it reads the same again.
TEST_F(ScanAppTest, APickedFolderKeepsItsBytesUntilTheFieldIsEdited) {
    TempDir dir;
    const std::string folder = dir.str() + "/caf\xE9";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    std::ofstream(folder + "/inside.bin") << std::string(42, 'x');
    const std::string shown = dir.str() + "/caf\xEF\xBF\xBD";

    picker_answer_ = folder;
    click(BROWSE);
    EXPECT_EQ(app_.path_input, shown);
    click(START);
    ASSERT_FALSE(app_.status_message.has_value()) << *app_.status_message;
    finish_scan();
    frame();
    EXPECT_EQ(app_.navigation_stack->front().size, 42u);
    EXPECT_EQ(export_and_dismiss().rfind(EXPORT_DONE, 0), 0u);
    EXPECT_NE(tarvok::testing::read_file(dir.path() / EXPORT_FILE_NAME).find(",File,42\n"),
              std::string::npos);
    click(NEW_SCAN);

    // Browse starts at the folder itself.
    picker_answer_.reset();
    picker_starts_.clear();
    click(BROWSE);
    ASSERT_EQ(picker_starts_.size(), 1u);
    EXPECT_EQ(picker_starts_[0], folder);

    // One letter typed and taken back: the same text, now typed.
    ImGuiIO& io = ImGui::GetIO();
    click("##path");
    io.AddInputCharacter('x');
    frame();
    io.AddKeyEvent(ImGuiKey_Backspace, true);
    frame();
    io.AddKeyEvent(ImGuiKey_Backspace, false);
    frame();
    ASSERT_EQ(app_.path_input, shown);
    click(START);
    EXPECT_EQ(app_.status_message, "Path does not exist: " + shown);
    EXPECT_TRUE(state_is<Idle>());
}

}  // namespace

// Started on a folder given by its bytes, the field shows their text; any control character
// shows as its symbol, so that the one-line field holds the whole path.
TEST(ScanAppStart, TheFieldShowsTheStartFolderAsText) {
    const auto no_picker = [](auto) { return std::optional<std::string>(); };
    EXPECT_EQ(ScanApp("/data/caf\xE9", no_picker).path_input, "/data/caf\xEF\xBF\xBD");
    // A control character maps to U+2400 plus its code: a newline, 0A, becomes U+240A, encoded as
    // E2 90 8A.
    EXPECT_EQ(ScanApp("/data/two\nlines", no_picker).path_input, "/data/two\xE2\x90\x8Alines");
    EXPECT_EQ(ScanApp("/data/plain", no_picker).path_input, "/data/plain");
}

TEST(ScanAppGlyphs, ShownNamesAndPathsAreNotedForTheAtlas) {
    HeadlessUi ui;
    GlyphAtlas glyphs;
    glyphs.rebuild(ImGui::GetIO(), 1.0f);
    // The app holds a pointer to the atlas, so it is declared after it and destroyed first.
    ScanApp app(
        "/pfad/\xCE\xBB", [](auto) { return std::optional<std::string>(); }, &glyphs);
    FileNode root = make_root("/\xD0\xBA\xD0\xBE\xD1\x80\xD0\xB5\xD0\xBD\xD1\x8C");  // "корень"
    insert_file(root, "\xE4\xB8\xAD.txt", 1);                                        // "中.txt"
    insert_file(root, "tab\there", 1);  // shown with the symbol for a tab
    {
        // The inner block gives the lock back before the frame, in which update() works on the
        // same shared state.
        std::lock_guard lock(app.shared_state->mutex);
        app.shared_state->state = Finished{std::move(root), {}};
    }
    app.status_message = "\xE3\x81\x82";  // "あ"
    ui.frame([&] { app.update(); });
    // Each character comes from a different place: the path field, the root's name, a file's name,
    // the message, and the symbol put in for a tab.
    for (const char32_t c : {U'\u03BB', U'\u043A', U'\u4E2D', U'\u3042', U'\u2409'}) {
        EXPECT_TRUE(glyphs.wanted().contains(c)) << static_cast<unsigned>(c);
    }
    EXPECT_TRUE(glyphs.needs_rebuild());
}
