// The tree view's columns against their cells: sizes of every unit, long names, a scroll bar,
// two pixels per point, and widths the user dragged.
#include <gtest/gtest.h>
#include <imgui.h>
#include <toolkit_internals.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/size_text.hpp"
#include "result_fixture.hpp"
#include "text/entry_text.hpp"
#include "views/side_panel.hpp"
#include "widgets/button.hpp"

namespace {

using tarvok::FileNode;
using tarvok::format_size;
using tarvok::gui::name_cell_text;
using tarvok::gui::PANEL_EDGE_WIDTH;
using tarvok::gui::type_cell_text;
using tarvok::gui::WidgetProbe;

// The widest text of each unit: 1023 B, 1024.00 KB (one byte short of a megabyte) and so on up
// to the largest count there is.
const std::vector<std::uint64_t> WIDEST_SIZES = {std::numeric_limits<std::uint64_t>::max(),
                                                 (1ull << 50) - 1,
                                                 (1ull << 40) - 1,
                                                 (1ull << 30) - 1,
                                                 (1ull << 20) - 1,
                                                 1023};

std::vector<std::uint64_t> joined(std::vector<std::uint64_t> a,
                                  const std::vector<std::uint64_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::size_t> every_third(std::size_t n) {
    std::vector<std::size_t> dirs;
    for (std::size_t i = 0; i < n; i += 3) dirs.push_back(i);
    return dirs;
}

ImGuiTable* tree_table() {
    return ImGui::GetCurrentContext()->Tables.TryGetMapData(0);
}

float column_width(const ImGuiTable& table, int column) {
    return table.Columns[column].WorkMaxX - table.Columns[column].WorkMinX;
}

// In a frame, after the table: no cell's text (the header's included) is wider than its column;
// the end of the last column lies in view when `in_view`, else within the table's reach by
// scrolling sideways; without a vertical scroll bar every row is in view, none under the
// sideways one.
void expect_cells_whole(const FileNode& directory, bool in_view) {
    const ImGuiTable* table = tree_table();
    ASSERT_NE(table, nullptr);
    const auto width = [](const std::string& text) { return ImGui::CalcTextSize(text.c_str()).x; };
    std::array<float, 3> widest = {width("Name"), width("Size"), width("Type")};
    for (const FileNode& child : directory.children) {
        widest[0] = std::max(widest[0], width(name_cell_text(child)));
        widest[1] = std::max(widest[1], width(format_size(child.size)));
        widest[2] = std::max(widest[2], width(type_cell_text(child)));
    }
    for (int column = 0; column < 3; ++column) {
        EXPECT_LE(widest[column], column_width(*table, column)) << "column " << column;
    }
    const ImGuiWindow& body = *table->InnerWindow;
    const float end = table->Columns[2].WorkMaxX;
    if (in_view) {
        EXPECT_EQ(body.ScrollMax.x, 0.0f);
        EXPECT_LE(end, body.InnerRect.Max.x);
    } else {
        EXPECT_GT(body.ScrollMax.x, 0.0f);
        EXPECT_LE(end, body.InnerRect.Max.x + body.ScrollMax.x - body.Scroll.x + 0.5f);
    }
    const float rows_height = 20.0f * static_cast<float>(directory.children.size() + 1);
    if (!body.ScrollbarY) {
        EXPECT_LE(rows_height, body.InnerRect.GetHeight());
    }
}

void settle(HeadlessUi& ui, ResultFixture& f) {
    for (int i = 0; i < 3; ++i) ui.frame(f.drawer());
}

void check(HeadlessUi& ui, ResultFixture& f, bool in_view) {
    ui.frame([&] {
        f.draw();
        expect_cells_whole(f.root, in_view);
    });
}

TEST(TreeViewColumns, EveryCellIsWholeInEveryDirectory) {
    struct Case {
        const char* what;
        std::vector<std::uint64_t> sizes;
        float scale = 1.0f;
        bool in_view = true;
        std::string long_name = {};  // the first entry's, when given
    };
    // From a terabyte down to a few bytes: 66 rows, more than the panel holds.
    const std::vector<std::uint64_t> scrolling = spread_sizes(66, 3);
    const std::string cjk_40 = [] {
        std::string s;
        for (int i = 0; i < 40; ++i) s += "\xE6\xBC\xA2";  // 漢
        return s;
    }();
    const std::vector<Case> cases = {
        {"short directory", {5000, 3000, 700}},
        {"short directory, long name", {5000, 3000, 700}, 1.0f, false, std::string(40, 'W')},
        {"scrolling directory", scrolling},
        {"widest size of every unit", WIDEST_SIZES},
        {"widest sizes, scrolling", joined(WIDEST_SIZES, scrolling)},
        {"two pixels per point", joined(WIDEST_SIZES, scrolling), 2.0f},
        // The details show the name too, and need the width for it.
        {"a long name", scrolling, 1.0f, false, std::string(26, 'W')},
        {"a name of 40 wide letters", scrolling, 1.0f, false, std::string(40, 'W')},
        {"a name longer than the widest panel", scrolling, 1.0f, false, cjk_40 + "x"},
        {"the same at two pixels per point", scrolling, 2.0f, false, cjk_40 + "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessUi ui({1000.0f, 700.0f}, c.scale);
        ResultFixture f(c.sizes, every_third(c.sizes.size()));
        if (!c.long_name.empty()) f.root.children.mut()[0].name = c.long_name;
        settle(ui, f);
        check(ui, f, c.in_view);
        if (c.sizes.size() > 30) {
            EXPECT_TRUE(tree_table()->InnerWindow->ScrollbarY) << "the rows should scroll";
        }
    }
}

// Dragging the Name column's edge far to the left stops at 100 points, or at its widest cell,
// and the other columns keep every cell whole.
TEST(TreeViewColumns, ANameColumnDraggedNarrowKeepsItsWidestCell) {
    for (const bool long_name : {false, true}) {
        SCOPED_TRACE(long_name ? "long name" : "short names");
        HeadlessUi ui;
        ResultFixture f(joined(WIDEST_SIZES, spread_sizes(40, 3)), every_third(46));
        if (long_name) f.root.children.mut()[3].name = std::string(15, 'M');
        settle(ui, f);
        const ImGuiTable& table = *tree_table();
        const float edge_x = table.Columns[0].MaxX;
        const float y = table.OuterRect.Min.y + 10.0f;  // on the header row
        ui.mouse_at({edge_x, y});
        ui.frame(f.drawer());
        ui.mouse_down(true);
        ui.frame(f.drawer());
        for (int i = 1; i <= 10; ++i) {
            ui.mouse_at({edge_x - 30.0f * static_cast<float>(i), y});
            ui.frame(f.drawer());
        }
        ui.mouse_down(false);
        settle(ui, f);
        const float name = column_width(*tree_table(), 0);
        const float widest = ImGui::CalcTextSize(name_cell_text(f.root.children[3]).c_str()).x;
        EXPECT_EQ(name, long_name ? widest : 100.0f);
        check(ui, f, true);
    }
}

float width_of(const WidgetProbe& probe, const char* id) {
    const WidgetProbe::Rect& r = probe.rects.at(id);
    return r.max.x - r.min.x;
}

// Until the user drags its edge, the tree panel is as wide as its columns need, from its
// default of 400 points up to its most of 600, taking only what the details panel does not need
// for its texts, and the treemap gives way to it, from its default of 300 points down to 200, as
// far as that takes. Once dragged, the panel keeps the width it was given and the table scrolls
// sideways.
TEST(TreeViewColumns, TheTreePanelFitsItsColumnsUntilItsEdgeIsDragged) {
    HeadlessUi ui;
    WidgetProbe probe;
    probe.regions = true;
    ImGui::GetIO().UserData = &probe;
    ResultFixture f(joined(WIDEST_SIZES, spread_sizes(60, 3)), every_third(66));
    settle(ui, f);
    const float fitted = width_of(probe, "tree_panel");
    EXPECT_GT(fitted, 400.0f);
    EXPECT_LT(fitted, 600.0f);
    const float treemap = width_of(probe, "stats_panel");
    EXPECT_LT(treemap, 300.0f);
    EXPECT_GT(treemap, 200.0f);
    check(ui, f, true);

    // A long name is the details' too, whose "Name:" line needs more than the panel has: the
    // treemap gives way as far as it does (200 points), the tree panel keeps its default, and
    // the columns scroll.
    const std::string before = f.root.children[0].name;
    f.root.children.mut()[0].name = std::string(40, 'W');
    f.cache = {};
    settle(ui, f);
    EXPECT_EQ(width_of(probe, "tree_panel"), 400.0f);
    EXPECT_EQ(width_of(probe, "stats_panel"), 200.0f);
    check(ui, f, false);
    f.root.children.mut()[0].name = before;
    f.cache = {};
    settle(ui, f);
    EXPECT_EQ(width_of(probe, "tree_panel"), fitted);

    // Dragged to its least, it stays there and the columns scroll.
    const float edge_x = probe.rects.at("tree_panel").max.x + PANEL_EDGE_WIDTH / 2;
    const float y = probe.rects.at("tree_panel").min.y + 300.0f;
    ui.mouse_at({edge_x, y});
    ui.frame(f.drawer());
    ui.mouse_down(true);
    ui.frame(f.drawer());
    for (int i = 1; i <= 10; ++i) {
        ui.mouse_at({edge_x - 40.0f * static_cast<float>(i), y});
        ui.frame(f.drawer());
    }
    ui.mouse_down(false);
    settle(ui, f);
    EXPECT_EQ(width_of(probe, "tree_panel"), 300.0f);
    check(ui, f, false);
    ImGui::GetIO().UserData = nullptr;
}

}  // namespace
