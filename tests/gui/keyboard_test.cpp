// The whole program from the keyboard: the focus moving through the widgets, the commands,
// the table's selection, entering and leaving directories, and the path field's own keys.
#include <gtest/gtest.h>
#include <imgui.h>

#include <optional>
#include <string>
#include <vector>

#include "app_fixture.hpp"
#include "drawn.hpp"
#include "promised.hpp"
#include "views/location_bar.hpp"
#include "widgets/keyboard_focus.hpp"
#include "widgets/table_keys.hpp"
#include "widgets/theme.hpp"

namespace {

using namespace app_test;

const std::string PATH_FIELD = "##path";
const std::string TABLE = "tree_table";
const std::string GO_UP = go_up_label();

// Root "/scanned/root": directories "d0" (the largest, with two files) and "d3", files
// f1, f2, f4, ... f59 in between, each smaller than the one before.
FileNode sixty_entries() {
    FileNode root = make_root("/scanned/root");
    insert_file(root, "d0/inner-a", 100000);
    insert_file(root, "d0/inner-b", 1);
    for (int i = 1; i < 60; ++i) {
        std::string name = "f";
        name += std::to_string(i);
        insert_file(root, i == 3 ? "d3/inner" : name, static_cast<std::uint64_t>(1000 - i));
    }
    compute_sizes(root);
    sort_by_size(root);
    return root;
}

class KeyboardTest : public ScanAppTest {
protected:
    KeyboardTest() {
        probe_.regions = true;
        apply_theme(ImGui::GetStyle());  // the frame is drawn in its colours
    }

    // Whether the focus frame is drawn along the top of `widget` in the latest frame (along its
    // top: a selected row's outline may reach past the table's other edges).
    [[nodiscard]] bool framed(const std::string& widget) const {
        if (!shows(widget)) return false;
        const WidgetProbe::Rect& r = probe_.rects.at(widget);
        const WidgetProbe::Rect band{{r.min.x - 6.0f, r.min.y - 6.0f}, {r.max.x + 6.0f, r.min.y}};
        return drawn::count_in(promised::FOCUS_FRAME, band) > 0;
    }

    // The one widget among those the keyboard reaches that has the focus frame, or "" for none.
    [[nodiscard]] std::string focused() const {
        std::string found;
        for (const std::string& widget : {PATH_FIELD, BROWSE, START, GO_UP, TABLE, EXPORT, NEW_SCAN,
                                          TRY_AGAIN, std::string("OK")}) {
            if (!framed(widget)) continue;
            if (!found.empty()) return "both " + found + " and " + widget;
            found = widget;
        }
        return found;
    }

    void tab(bool back = false) { press(ImGuiKey_Tab, back); }

    void show_result(FileNode root) {
        store(Finished{std::move(root), {}});
        frames(2);
    }

    // Tabs until `widget` has the focus, at most once round.
    void focus_on(const std::string& widget) {
        for (int i = 0; i < 10 && focused() != widget; ++i) tab();
        ASSERT_EQ(focused(), widget);
    }

    [[nodiscard]] std::size_t depth() const { return app_.navigation_stack->size(); }
};

TEST(FocusOrder, NextStopPassesOverAbsentStopsAndWraps) {
    FocusStops present;
    for (const FocusStop s :
         {FocusStop::PathField, FocusStop::Browse, FocusStop::Table, FocusStop::NewScan}) {
        present.set(static_cast<std::size_t>(s));
    }
    struct Case {
        std::optional<FocusStop> from;
        int step;
        std::optional<FocusStop> expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, +1, FocusStop::PathField},
        {std::nullopt, -1, FocusStop::NewScan},
        {FocusStop::Browse, +1, FocusStop::Table},
        {FocusStop::Table, -1, FocusStop::Browse},
        {FocusStop::NewScan, +1, FocusStop::PathField},
        {FocusStop::PathField, -1, FocusStop::NewScan},
        {FocusStop::StartScan, +1, FocusStop::Table},  // a stop gone greyed since
        {FocusStop::StartScan, -1, FocusStop::Browse},
        {FocusStop::MessageOk, +1, FocusStop::PathField},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(next_stop(present, c.from, c.step), c.expected)
            << (c.from ? static_cast<int>(*c.from) : -1) << " " << c.step;
    }
    EXPECT_EQ(next_stop({}, FocusStop::Table, +1), std::nullopt);
}

TEST(TableKeys, MovesStopAtBothEnds) {
    struct Case {
        std::size_t from;
        TableKey key;
        std::size_t expected;
    };
    // 30 rows, 10 in view: a page moves 9.
    const std::vector<Case> cases = {
        {0, TableKey::Up, 0},         {0, TableKey::Down, 1},       {29, TableKey::Down, 29},
        {5, TableKey::Up, 4},         {5, TableKey::PageUp, 0},     {15, TableKey::PageUp, 6},
        {15, TableKey::PageDown, 24}, {25, TableKey::PageDown, 29}, {17, TableKey::Home, 0},
        {17, TableKey::End, 29},      {40, TableKey::Up, 28},       {40, TableKey::Down, 29},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(moved_selection(c.from, 30, 10, c.key), c.expected)
            << c.from << " key " << static_cast<int>(c.key);
    }
    EXPECT_EQ(moved_selection(3, 0, 10, TableKey::Down), 3u);     // no rows: kept
    EXPECT_EQ(moved_selection(0, 5, 1, TableKey::PageDown), 1u);  // a page of one row still moves
}

TEST_F(KeyboardTest, TabVisitsTheWidgetsInScreenOrderAndShiftTabGoesBack) {
    FileNode root = sixty_entries();
    show_result(root);
    app_.navigation_stack->push_back(root.children[0]);  // inside d0: Go Up is shown
    frame();
    EXPECT_EQ(focused(), "");  // nothing before the keyboard is used
    // Start Scan is greyed out while a result is shown: Tab passes over it.
    const std::vector<std::string> order = {PATH_FIELD, BROWSE, GO_UP, TABLE, EXPORT, NEW_SCAN};
    for (int round = 0; round < 2; ++round) {
        for (const std::string& widget : order) {
            tab();
            EXPECT_EQ(focused(), widget);
        }
    }
    for (auto it = order.rbegin() + 1; it != order.rend(); ++it) {
        tab(true);
        EXPECT_EQ(focused(), *it);
    }
    tab(true);
    EXPECT_EQ(focused(), NEW_SCAN);  // round the other way
}

TEST_F(KeyboardTest, SpaceAndEnterPressTheFocusedButton) {
    TempDir dir;
    fs::create_directories(dir.path() / "scanned");
    std::ofstream(dir.path() / "scanned" / "a.bin") << "abc";
    app_.path_input = (dir.path() / "scanned").string();
    frame();
    // Browse, with Space.
    focus_on(BROWSE);
    press(ImGuiKey_Space);
    EXPECT_EQ(picker_starts_.size(), 1u);
    // Start Scan, with Enter: the scan runs to its result.
    focus_on(START);
    press(ImGuiKey_Enter);
    finish_scan();
    frame();
    ASSERT_TRUE(app_.navigation_stack.has_value());

    // Export CSV: the message window takes the focus, Enter closes it and gives it back.
    focus_on(EXPORT);
    press(ImGuiKey_Enter);
    ASSERT_TRUE(app_.status_message.has_value());
    EXPECT_NE(app_.status_message->find("Export successful!"), std::string::npos);
    frame();
    EXPECT_EQ(focused(), "OK");
    press(ImGuiKey_Enter);
    EXPECT_FALSE(app_.status_message.has_value());
    EXPECT_EQ(focused(), EXPORT);
    // Escape closes a message too.
    app_.status_message = "something to say";
    frames(2);
    EXPECT_EQ(focused(), "OK");
    press(ImGuiKey_Escape);
    EXPECT_FALSE(app_.status_message.has_value());

    // New Scan, with Space.
    focus_on(NEW_SCAN);
    press(ImGuiKey_Space);
    EXPECT_TRUE(state_is<Idle>());

    // Try Again, with Enter.
    store(Failed{"disk on fire"});
    frame();
    focus_on(TRY_AGAIN);
    press(ImGuiKey_Enter);
    EXPECT_TRUE(state_is<Idle>());
}

TEST_F(KeyboardTest, GoUpByItsButtonBackspaceOrAltUp) {
    FileNode root = sixty_entries();
    show_result(root);
    focus_on(TABLE);
    // At the root Backspace and Alt+Up do nothing, not even select the first entry.
    press(ImGuiKey_DownArrow);
    press(ImGuiKey_Backspace);
    press(ImGuiKey_UpArrow, false, true);
    EXPECT_EQ(depth(), 1u);
    EXPECT_EQ(app_.selected_index, 1u);

    const auto enter_d0 = [&] {
        app_.selected_index = 0;
        press(ImGuiKey_Enter);
        ASSERT_EQ(depth(), 2u);
    };
    enter_d0();
    press(ImGuiKey_Backspace);
    EXPECT_EQ(depth(), 1u);
    enter_d0();
    press(ImGuiKey_UpArrow, false, true);
    EXPECT_EQ(depth(), 1u);
    enter_d0();
    focus_on(GO_UP);
    press(ImGuiKey_Enter);
    EXPECT_EQ(depth(), 1u);
}

TEST_F(KeyboardTest, TheTableMovesItsSelectionAndEntersDirectories) {
    show_result(sixty_entries());
    focus_on(TABLE);
    const auto row_in_view = [&](std::size_t row) {
        const std::string label = "row " + std::to_string(row);
        if (!shows(label)) return false;
        const auto& r = probe_.rects.at(label);
        const auto& table = probe_.rects.at(TABLE);
        return r.min.y >= table.min.y + 20.0f && r.max.y <= table.max.y;  // below the header
    };
    // The details panel shows the selected entry's path.
    const auto details_show = [&](std::size_t row) {
        const std::string& name = app_.navigation_stack->back().children[row].name;
        return frame().find("/scanned/root/" + name) != std::string::npos;
    };
    press(ImGuiKey_DownArrow);
    press(ImGuiKey_DownArrow);
    EXPECT_EQ(app_.selected_index, 2u);
    EXPECT_TRUE(details_show(2));
    press(ImGuiKey_UpArrow);
    EXPECT_EQ(app_.selected_index, 1u);
    press(ImGuiKey_End);
    EXPECT_EQ(app_.selected_index, 59u);
    EXPECT_TRUE(row_in_view(59));
    EXPECT_TRUE(details_show(59));
    press(ImGuiKey_DownArrow);
    EXPECT_EQ(app_.selected_index, 59u);  // stays at the end
    press(ImGuiKey_Home);
    EXPECT_EQ(app_.selected_index, 0u);
    EXPECT_TRUE(row_in_view(0));
    press(ImGuiKey_UpArrow);
    EXPECT_EQ(app_.selected_index, 0u);  // and at the top
    press(ImGuiKey_PageDown);
    const std::size_t page = app_.selected_index;
    EXPECT_GT(page, 5u);
    EXPECT_TRUE(row_in_view(page));
    press(ImGuiKey_PageDown);
    EXPECT_EQ(app_.selected_index, 2 * page);
    EXPECT_TRUE(row_in_view(2 * page));
    press(ImGuiKey_PageUp);
    EXPECT_EQ(app_.selected_index, page);
    EXPECT_TRUE(row_in_view(page));

    // Enter on a file does nothing; on a directory it enters it, its first entry selected.
    const ChildList& children = app_.navigation_stack->back().children;
    ASSERT_FALSE(children[1].is_dir);
    app_.selected_index = 1;
    press(ImGuiKey_Enter);
    EXPECT_EQ(depth(), 1u);
    EXPECT_EQ(app_.selected_index, 1u);
    std::size_t d3 = 0;
    while (children[d3].name != "d3") ++d3;
    app_.selected_index = d3;
    press(ImGuiKey_Enter);
    ASSERT_EQ(depth(), 2u);
    EXPECT_EQ(app_.navigation_stack->back().name, "d3");
    EXPECT_EQ(app_.selected_index, 0u);
    EXPECT_EQ(focused(), TABLE);  // the table keeps the focus in the directory entered
}

// While the path is edited the keys are the field's: the table does not move, Backspace
// deletes, and Enter only ends the edit.
TEST_F(KeyboardTest, ThePathFieldKeepsItsKeys) {
    TempDir dir;
    show_result(sixty_entries());
    app_.navigation_stack->push_back(app_.navigation_stack->back().children[0]);
    app_.path_input = dir.path().string() + "x";
    frame();
    focus_on(TABLE);
    tab(true);
    tab(true);
    tab(true);
    ASSERT_EQ(focused(), PATH_FIELD);
    press(ImGuiKey_DownArrow);
    press(ImGuiKey_End);  // also ends the selection of the whole text that Tab made
    EXPECT_EQ(app_.selected_index, 0u);
    press(ImGuiKey_Backspace);
    EXPECT_EQ(app_.path_input, dir.path().string());
    EXPECT_EQ(depth(), 2u);
    press(ImGuiKey_Enter);
    EXPECT_EQ(depth(), 2u);
    EXPECT_FALSE(app_.status_message.has_value());

    // Enter in the field starts no scan, even where Start Scan is enabled.
    click(NEW_SCAN);
    frame();
    focus_on(PATH_FIELD);
    press(ImGuiKey_End);
    ImGui::GetIO().AddInputCharacter('/');
    frame();
    EXPECT_EQ(app_.path_input, dir.path().string() + "/");
    press(ImGuiKey_Enter);
    EXPECT_TRUE(state_is<Idle>());
    EXPECT_FALSE(app_.status_message.has_value());
    EXPECT_EQ(focused(), PATH_FIELD);
}

// The mouse sees nothing of the keyboard: no frame after a click, and a click gives its widget
// the focus without showing it.
TEST_F(KeyboardTest, TheFrameShowsOnlyOnceTheKeyboardIsUsed) {
    TempDir dir;
    app_.path_input = (dir.path() / "scanned").string();  // the export goes beside it
    show_result(sixty_entries());
    tab();
    tab();
    EXPECT_EQ(focused(), BROWSE);
    // A click where nothing takes the focus hides the frame; the focus stays.
    ui_.click(probe_.rects.at("details_panel").centre(), [&] { app_.update(); });
    frame();
    EXPECT_EQ(focused(), "");
    tab();
    EXPECT_EQ(focused(), TABLE);
    click(EXPORT);
    EXPECT_EQ(focused(), "");
    ASSERT_TRUE(app_.status_message.has_value());
    press(ImGuiKey_Enter);  // OK had the focus, unshown
    EXPECT_FALSE(app_.status_message.has_value());
    EXPECT_EQ(focused(), EXPORT);
}

}  // namespace
