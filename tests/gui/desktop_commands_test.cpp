// What a desktop user tries first, headless: a folder dropped on the window, the path of an
// entry copied, the entry's menu with its commands (the desktop's own faked), and the mouse's
// back button.
#include <gtest/gtest.h>
#include <imgui.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "app_fixture.hpp"
#include "counting_wake.hpp"
#include "views/location_bar.hpp"

namespace {

using namespace app_test;

const std::string COPY_PATH = "Copy Path";
const std::string OPEN = "Open";
const std::string SHOW = "Show in File Manager";
const std::string PATH_FIELD = "##path";

// Root "/scanned/root" with, largest first: "docs" (a directory), "caf\xE9.txt" (a name that is
// not UTF-8), "notes.txt".
FileNode three_entries() {
    FileNode root = make_root("/scanned/root");
    insert_file(root, "docs/inner.bin", 9000);
    insert_file(root, "caf\xE9.txt", 500);
    insert_file(root, "notes.txt", 100);
    compute_sizes(root);
    sort_by_size(root);
    return root;
}

class DesktopCommandsTest : public ScanAppTest {
protected:
    explicit DesktopCommandsTest(std::shared_ptr<Wake> wake = nullptr)
        : ScanAppTest(system_storage(), std::move(wake)) {
        probe_.regions = true;
    }

    void show_result(FileNode root) {
        store(Finished{std::move(root), {}});
        until_shown();
        frames(2);
    }

    void drop(std::vector<std::string> paths) {
        app_.dropped(std::move(paths));
        frames(2);
    }

    // Presses `button` (1 the right one, 3 back) at `at` and releases it.
    void click_with(ImVec2 at, int button) {
        ui_.click(
            at, [&] { app_.update(); }, button);
        ui_.mouse_at({-100.0f, -100.0f});
        frames(2);
    }

    void ctrl(ImGuiKey key) {
        ui_.key(
            key, [&] { app_.update(); }, false, false, true);
        frames(1);
    }

    [[nodiscard]] bool menu_shown() const { return shows(COPY_PATH) && shows(OPEN) && shows(SHOW); }
};

TEST_F(DesktopCommandsTest, ADropFillsThePathFieldAsBrowseDoesButNeverDuringAScan) {
    TempDir dir;
    const fs::path photos = dir.path() / "photos";
    const fs::path other = dir.path() / "caf\xE9";  // a folder whose name is not UTF-8
    fs::create_directories(photos);
    fs::create_directories(other);
    write_file(dir, "photos/a.jpg", 10);
    write_file(dir, "caf\xE9/b.bin", 20);
    frames(2);

    drop({photos.string()});
    EXPECT_EQ(app_.path_input, photos.string());
    drop({(other / "b.bin").string(), photos.string()});  // a file: its folder; the first only
    EXPECT_EQ(app_.path_input, (dir.path() / "caf\xEF\xBF\xBD").string());
    drop({(dir.path() / "gone").string()});
    EXPECT_EQ(app_.path_input, (dir.path() / "caf\xEF\xBF\xBD").string());
    EXPECT_TRUE(state_is<Idle>());  // nothing starts a scan
    EXPECT_FALSE(app_.status_message.has_value());

    // The field shows the folder's text, and Start Scan scans the folder by its bytes.
    click(START);
    finish_scan();
    until_shown();
    EXPECT_EQ(app_.navigation_stack->front().path_text(), other.string());

    // While a scan runs the field stays as it is; with a result shown it takes the drop.
    auto progress = std::make_shared<ScanProgress>();
    store(Scanning{progress, std::make_shared<std::atomic<bool>>(false)});
    drop({photos.string()});
    EXPECT_EQ(app_.path_input, (dir.path() / "caf\xEF\xBF\xBD").string());
    store(Finished{tree_with_children({{"a", 1}}), {}});
    drop({(photos / "a.jpg").string()});
    EXPECT_EQ(app_.path_input, photos.string());
}

TEST_F(DesktopCommandsTest, ADropWhileThePathIsTypedReplacesIt) {
    TempDir dir;
    click_only(PATH_FIELD);
    ASSERT_TRUE(editing_text());
    ui_.frame([&] { app_.update(); });
    ImGui::GetIO().AddInputCharacter('x');
    frames(2);
    drop({dir.path().string()});
    EXPECT_FALSE(editing_text());
    frames(2);
    EXPECT_EQ(app_.path_input, dir.path().string());
}

TEST_F(DesktopCommandsTest, CtrlCCopiesTheSelectedEntrysPathFromTheTableOrATile) {
    show_result(three_entries());
    // A click on the row, then Ctrl+C or Ctrl+Insert: the full path, as display text.
    click_with(name_cell_centre(1), 0);
    ASSERT_EQ(app_.selected_index, 1u);
    ctrl(ImGuiKey_C);
    EXPECT_EQ(clipboard_, "/scanned/root/caf\xEF\xBF\xBD.txt");
    click_with(name_cell_centre(2), 0);
    ctrl(ImGuiKey_Insert);
    EXPECT_EQ(clipboard_, "/scanned/root/notes.txt");
    // A click on a tile selects its entry and gives the table the focus (which Tab had moved on
    // to Export CSV), so that Ctrl+C copies the entry's path.
    press(ImGuiKey_Tab);
    ASSERT_TRUE(shows("tile 0"));
    click_with(probe_.rects.at("tile 0").centre(), 0);
    ASSERT_EQ(app_.selected_index, 0u);
    ctrl(ImGuiKey_C);
    EXPECT_EQ(clipboard_, "/scanned/root/docs");
    // C alone, or Ctrl+C while the path is typed, copies no entry.
    clipboard_.clear();
    ui_.key(ImGuiKey_C, [&] { app_.update(); });
    EXPECT_EQ(clipboard_, "");
    click_only(PATH_FIELD);
    ctrl(ImGuiKey_C);
    EXPECT_NE(clipboard_, "/scanned/root/docs");
}

TEST_F(DesktopCommandsTest, ThePartOfTheDetailsPathSelectedIsWhatCtrlCCopies) {
    show_result(three_entries());
    click_with(name_cell_centre(2), 0);
    // The details show the path in one monospace run: drag from its start across "/scanned".
    const std::string path = "/scanned/root/notes.txt";
    ASSERT_TRUE(shows(path));
    const WidgetProbe::Rect r = probe_.rects.at(path);
    const float per_character = (r.max.x - r.min.x) / static_cast<float>(path.size());
    const float y = (r.min.y + r.max.y) / 2;
    ui_.mouse_at({r.min.x + 0.2f * per_character, y});
    frame();
    ui_.mouse_down(true);
    frame();
    for (int step = 1; step <= 4; ++step) {
        ui_.mouse_at(
            {r.min.x + per_character * (0.2f + 8.0f * static_cast<float>(step) / 4.0f), y});
        frame();
    }
    ui_.mouse_down(false);
    frames(2);
    ctrl(ImGuiKey_C);
    EXPECT_EQ(clipboard_, "/scanned");
    // A click elsewhere lets go of the part: Ctrl+C copies the entry again.
    click_with(name_cell_centre(2), 0);
    ctrl(ImGuiKey_C);
    EXPECT_EQ(clipboard_, path);
}

TEST_F(DesktopCommandsTest, ARightClickSelectsTheEntryAndItsMenuCopiesOpensAndShows) {
    desktop_.failure = "xdg-open: no method available for opening 'caf\xEF\xBF\xBD.txt'";
    show_result(three_entries());
    EXPECT_FALSE(menu_shown());

    // A right click on a row: selected as a click selects it, and its menu.
    click_with(name_cell_centre(2), 1);
    EXPECT_EQ(app_.selected_index, 2u);
    ASSERT_TRUE(menu_shown());
    click_only(COPY_PATH);
    frames(2);
    EXPECT_EQ(clipboard_, "/scanned/root/notes.txt");
    EXPECT_FALSE(menu_shown());

    // Open hands the desktop the entry's own bytes; its failure is told in the message window.
    click_with(name_cell_centre(1), 1);
    click_only(OPEN);
    frames(2);
    ASSERT_EQ(desktop_.calls.size(), 1u);
    EXPECT_EQ(desktop_.calls[0].command, "open");
    EXPECT_EQ(desktop_.calls[0].path, "/scanned/root/caf\xE9.txt");
    EXPECT_EQ(app_.status_message, std::string(icon::ERROR) +
                                       " Open failed:\n/scanned/root/caf\xEF\xBF\xBD.txt\n" +
                                       *desktop_.failure);
    EXPECT_TRUE(shows("OK"));
    click("OK");

    // A right click on a tile, and Show in File Manager; a success says nothing.
    desktop_.failure.reset();
    ASSERT_TRUE(shows("tile 0"));
    click_with(probe_.rects.at("tile 0").centre(), 1);
    EXPECT_EQ(app_.selected_index, 0u);
    ASSERT_TRUE(menu_shown());
    click_only(SHOW);
    frames(2);
    ASSERT_EQ(desktop_.calls.size(), 2u);
    EXPECT_EQ(desktop_.calls[1].command, "show");
    EXPECT_EQ(desktop_.calls[1].path, "/scanned/root/docs");
    EXPECT_FALSE(app_.status_message.has_value());
    EXPECT_FALSE(menu_shown());
}

TEST_F(DesktopCommandsTest, TheMenuKeyOrShiftF10OpensTheSelectedRowsMenuAndTheKeysChoose) {
    show_result(three_entries());
    click_with(name_cell_centre(1), 0);  // the table has the focus
    for (const bool shift_f10 : {false, true}) {
        SCOPED_TRACE(shift_f10 ? "Shift+F10" : "Menu");
        press(shift_f10 ? ImGuiKey_F10 : ImGuiKey_Menu, shift_f10);
        ASSERT_TRUE(menu_shown());
        // Beside the selected row, not at the pointer.
        const WidgetProbe::Rect menu = probe_.rects.at("entry_menu");
        EXPECT_NEAR(menu.min.y, probe_.rects.at("row 1").max.y, 1.0f);
        // The arrows go through the menu, not the table; Escape closes it.
        press(ImGuiKey_DownArrow);
        EXPECT_EQ(app_.selected_index, 1u);
        press(ImGuiKey_Escape);
        frames(2);
        EXPECT_FALSE(menu_shown());
    }
    // It opens on its first command: Enter copies the path, and the table has the keys again.
    press(ImGuiKey_Menu);
    press(ImGuiKey_Enter);
    frames(2);
    EXPECT_FALSE(menu_shown());
    EXPECT_EQ(clipboard_, "/scanned/root/caf\xEF\xBF\xBD.txt");
    press(ImGuiKey_DownArrow);
    EXPECT_EQ(app_.selected_index, 2u);
    // Down to the second, Open.
    press(ImGuiKey_Menu);
    press(ImGuiKey_DownArrow);
    press(ImGuiKey_Enter);
    frames(2);
    ASSERT_EQ(desktop_.calls.size(), 1u);
    EXPECT_EQ(desktop_.calls[0].command, "open");
    EXPECT_EQ(desktop_.calls[0].path, "/scanned/root/notes.txt");
}

// Made before the application, which is given it.
struct WithWake {
    std::shared_ptr<CountingWake> wake_ = std::make_shared<CountingWake>();
};

class WokenDesktopCommands : protected WithWake, public DesktopCommandsTest {
protected:
    WokenDesktopCommands() : DesktopCommandsTest(wake_) {}
};

// A failure that comes later, from another thread, wakes the window and is told; a success rings
// nothing.
TEST_F(WokenDesktopCommands, ALateFailureWakesTheWindow) {
    desktop_.held = true;
    show_result(three_entries());
    for (int row : {2, 0}) {
        click_with(name_cell_centre(row), 1);
        click_only(OPEN);
        frames(2);
    }
    ASSERT_EQ(desktop_.calls.size(), 2u);
    EXPECT_FALSE(app_.status_message.has_value());
    const int before = wake_->rings();
    std::thread([reply = desktop_.calls[0].reply] { reply(std::nullopt); }).join();
    EXPECT_EQ(wake_->rings(), before);
    std::thread([reply = desktop_.calls[1].reply] {
        reply("No application is registered");
    }).join();
    EXPECT_EQ(wake_->rings(), before + 1);
    frame();
    EXPECT_EQ(app_.status_message,
              std::string(icon::ERROR) +
                  " Open failed:\n/scanned/root/docs\nNo application is registered");
}

TEST_F(DesktopCommandsTest, TheBackButtonGoesUpWhereGoUpIsShown) {
    show_result(three_entries());
    const ImVec2 middle = {500.0f, 400.0f};
    click_with(middle, 3);  // at the root: nothing to go up to
    EXPECT_EQ(app_.navigation_stack->size(), 1u);
    double_click_row(0);
    frames(3);
    ASSERT_EQ(app_.navigation_stack->size(), 2u);
    ASSERT_TRUE(shows(go_up_label()));
    click_with(middle, 3);
    EXPECT_EQ(app_.navigation_stack->size(), 1u);
    EXPECT_EQ(app_.selected_index, 0u);
}

}  // namespace
