/*
 * Checks the wording and placing of text in the views: shortened names and icon cells, the details
 * panel and the tile tooltip. The name and tooltip checks compare returned strings or a computed
 * corner and draw nothing. The panel checks mostly go through DrawnDetails, which draws the output
 * of details_lines in a headless frame while a WidgetProbe, reached through ImGui's UserData,
 * records a rectangle for each text. Order, gaps and colours are then read from those rectangles,
 * which belong to the latest draw alone, so a draw has to come before any question about it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawn.hpp"
#include "headless.hpp"
#include "imgui_text.hpp"
#include "promised.hpp"

#include "text/entry_text.hpp"
#include "text/icons.hpp"
#include "treemap/tile_tooltip.hpp"
#include "views/details_panel.hpp"
#include "widgets/widget_probe.hpp"

namespace {

using namespace tarvok;
using namespace tarvok::gui;

// The limit counts code points, not bytes: forty two-byte characters take 80 bytes and stay whole,
// while a forty-first gives way to an ellipsis (E2 80 A6). The cut falls between characters, so 45
// four-byte ones leave 160 whole bytes before the ellipsis.
TEST(DisplayName, CutsAfterFortyCodePoints) {
    const std::string e = "\xC3\xA9";  // two bytes
    struct Case {
        std::string name, shown;
    } cases[] = {
        {"", ""},
        {"short.txt", "short.txt"},
        {repeat("a", 40), repeat("a", 40)},
        {repeat("a", 41), repeat("a", 40) + "\xE2\x80\xA6"},
        {repeat(e, 40), repeat(e, 40)},
        {repeat(e, 41), repeat(e, 40) + "\xE2\x80\xA6"},
        {repeat("\xF0\x9F\x93\x81", 45), repeat("\xF0\x9F\x93\x81", 40) + "\xE2\x80\xA6"},
    };
    for (const auto& c : cases) EXPECT_EQ(display_name(c.name), c.shown) << c.name;
}

// The second node leaves is_dir at its default, which has to mean a file.
TEST(DisplayName, CellsStartWithTheKindIcon) {
    FileNode dir;
    dir.name = "docs";
    dir.is_dir = true;
    FileNode file;
    file.name = "a.txt";
    EXPECT_EQ(name_cell_text(dir), std::string(icon::DIRECTORY) + " docs");
    EXPECT_EQ(name_cell_text(file), std::string(icon::FILE) + " a.txt");
    EXPECT_EQ(type_cell_text(dir), std::string(icon::DIRECTORY) + " Directory");
    EXPECT_EQ(type_cell_text(file), std::string(icon::FILE) + " File");
}

// The sizes fix the indexes the tests select by: big.bin is 0 with 3072 bytes, sub is 1 with the
// 100 bytes of x.txt, empty is 2 with none. The root adds up to 3172 bytes, shown as 3.10 KB.
struct Tree {
    FileNode root = make_root("/data/root");
    Tree() {
        insert_file(root, "big.bin", 3 * 1024);
        insert_file(root, "sub/x.txt", 100);
        insert_dir(root, "empty");
        // The sort compares sizes, so the directories' sums have to be there first.
        compute_sizes(root);
        sort_by_size(root);
    }
    // The reference points into root.children and lives no longer than this tree. An unknown name
    // throws, so a misspelt one cannot quietly test another node.
    const FileNode& child(const std::string& name) const {
        for (const auto& c : root.children) {
            if (c.name == name) return c;
        }
        throw std::logic_error(name);
    }
};

// The details panel drawn alone in a window covering the display, every text line recorded
// where it was laid out.
class DrawnDetails {
public:
    // Both members are built before this body runs, so GetIO finds the context of the headless UI.
    // The IO keeps a bare pointer to probe_, so this object must stay where it is while it draws.
    DrawnDetails() {
        probe_.regions = true;
        ImGui::GetIO().UserData = &probe_;
    }

    void draw(const FileNode& directory, std::size_t selected, const FileNode& root,
              std::size_t skipped) {
        // Lines of an earlier draw would otherwise still count as shown, and a test that draws
        // twice could pass on the first panel's text.
        probe_.rects.clear();
        ui_.frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
            ImGui::Begin("details", nullptr, ImGuiWindowFlags_NoDecoration);
            draw_details_panel(details_lines(directory, selected, root, skipped));
            ImGui::End();
        });
    }

    // Lines are found by their whole text: "Name:" is the label in the selected item's row, "Name:
    // root" a separate entry of the directory section.
    [[nodiscard]] bool shows(const std::string& text) const { return probe_.rects.contains(text); }
    [[nodiscard]] const WidgetProbe::Rect& at(const std::string& text) const {
        return probe_.rects.at(text);
    }
    // Space between the bottom of one line and the top of the next.
    [[nodiscard]] float gap(const std::string& above, const std::string& below) const {
        // Meant for neighbouring rows; a row between the two would be counted into the gap.
        return at(below).min.y - at(above).max.y;
    }
    // The usual gap between two lines with nothing added between them.
    [[nodiscard]] static float usual_gap() { return ImGui::GetStyle().ItemSpacing.y; }

    // The texts, top to bottom, each below the one before; texts on one row share their top.
    void expect_in_order(const std::vector<std::vector<std::string>>& rows) const {
        // Above the display, so that a first row at y = 0 still passes the strict comparison.
        float last_top = -1.0f;
        for (const auto& row : rows) {
            for (const std::string& text : row) {
                // A failure here leaves only this function, and the calling test runs on. It has
                // to precede the lookups below, which need the text to be recorded.
                ASSERT_TRUE(shows(text)) << text;
                EXPECT_EQ(at(text).min.y, at(row[0]).min.y) << text;
            }
            EXPECT_GT(at(row[0]).min.y, last_top) << row[0];
            last_top = at(row[0]).min.y;
        }
    }

private:
    HeadlessUi ui_;
    WidgetProbe probe_;
};

// Index 0 is big.bin, 3072 / 1024 = 3.00 KB. Items counts direct children, so sub/x.txt is not
// among the three.
TEST(Details, SelectedFileThenStatisticsThenDirectory) {
    Tree t;
    DrawnDetails d;
    d.draw(t.root, 0, t.root, 0);
    d.expect_in_order({{promised::DETAILS},
                       {promised::SELECTED_ITEM_DETAILS},
                       {"Name:", "big.bin"},
                       {"Type:", "File"},
                       {"Size:", "3.00 KB"},
                       {"Path:"},
                       {promised::SCAN_STATISTICS},
                       {"Total Size: 3.10 KB"},
                       {"Skipped: 0 entries"},
                       {promised::CURRENT_DIRECTORY},
                       {"Name: root"},
                       {"Size: 3.10 KB"},
                       {"Items: 3"}});
    EXPECT_FALSE(d.shows("Children: 0 items"));
    const float usual = DrawnDetails::usual_gap();
    EXPECT_FLOAT_EQ(d.gap("Name:", "Type:"), usual);
    EXPECT_FLOAT_EQ(d.gap(promised::SELECTED_ITEM_DETAILS, "Name:"),
                    usual + promised::SPACE_AFTER_TITLE);
    EXPECT_FLOAT_EQ(d.gap(promised::SCAN_STATISTICS, "Total Size: 3.10 KB"),
                    usual + promised::SPACE_AFTER_TITLE);
    EXPECT_FLOAT_EQ(d.gap("Skipped: 0 entries", promised::CURRENT_DIRECTORY),
                    usual + promised::SPACE_BEFORE_CURRENT_DIRECTORY);

    // Section titles in the accent colour, labels of the rows strong, the path in yellow below
    // its label.
    for (const char* title : {promised::SELECTED_ITEM_DETAILS, promised::SCAN_STATISTICS,
                              promised::CURRENT_DIRECTORY}) {
        EXPECT_GT(drawn::count_in(promised::ACCENT, d.at(title)), 0) << title;
    }
    // Zero here shows that the accent found above belongs to the titles and is not spread over the
    // panel.
    EXPECT_EQ(drawn::count_in(promised::ACCENT, d.at("Name:")), 0);
    const auto& path_label = d.at("Path:");
    // The strip from the label's bottom edge to the next title, so the path is found by its colour
    // without looking up its own rectangle.
    const WidgetProbe::Rect path_line{{path_label.min.x, path_label.max.y},
                                      {1000.0f, d.at(promised::SCAN_STATISTICS).min.y}};
    EXPECT_GT(drawn::count_in(promised::DETAILS_PATH, path_line), 0);
}

// Index 1 is sub, whose one child is x.txt; index 2 is empty, whose zero is still written out. The
// skipped count is whatever the caller passes, independent of the tree.
TEST(Details, DirectoriesCountTheirChildrenAfterTheirPath) {
    Tree t;
    DrawnDetails d;
    d.draw(t.root, 1, t.root, 7);
    d.expect_in_order({{"Name:", "sub"}, {"Type:", "Directory"}, {"Children: 1 items"}});
    EXPECT_TRUE(d.shows("Skipped: 7 entries"));
    EXPECT_GT(d.at("Children: 1 items").min.y, d.at("Path:").max.y);
    d.draw(t.root, 2, t.root, 0);
    EXPECT_TRUE(d.shows("Children: 0 items"));
}

// With three children, 3 is the first index past the end and 99 lies far beyond it.
TEST(Details, NothingSelectedAtOrPastTheEnd) {
    Tree t;
    DrawnDetails d;
    for (const std::size_t index : {std::size_t{3}, std::size_t{99}}) {
        d.draw(t.root, index, t.root, 0);
        d.expect_in_order({{promised::DETAILS},
                           {promised::NO_ITEM_SELECTED},
                           {promised::CLICK_AN_ITEM},
                           {promised::SCAN_STATISTICS}});
        EXPECT_FLOAT_EQ(d.gap(promised::NO_ITEM_SELECTED, promised::CLICK_AN_ITEM),
                        DrawnDetails::usual_gap() + promised::SPACE_AFTER_TITLE);
        EXPECT_GT(drawn::count_in(promised::GREY_MESSAGE, d.at(promised::NO_ITEM_SELECTED)), 0);
        EXPECT_FALSE(d.shows("Name:"));
    }
    // In an empty directory even index 0 is past the end. The last section describes the directory
    // being shown, not the root passed beside it.
    d.draw(t.child("empty"), 0, t.root, 0);
    EXPECT_TRUE(d.shows(promised::NO_ITEM_SELECTED));
    d.expect_in_order({{"Name: empty"}, {"Size: 0 B"}, {"Items: 0"}});
}

// Nothing sorts this tree, so the two files of equal size are selected in the order they were
// inserted. Lines are picked by position, 4 for the name and 9 for the path, so a line added above
// them shifts these indexes.
TEST(Details, LongNamesWholeAndBadBytesInPathsReplaced) {
    FileNode root = make_root("/data/root");
    const std::string long_name = std::string(50, 'n');
    insert_file(root, long_name, 1);
    insert_file(root, "bad\xFF", 1);
    compute_sizes(root);
    const auto first = details_lines(root, 0, root, 0);
    EXPECT_EQ(first[4].value, long_name);
    const auto second = details_lines(root, 1, root, 0);
    // A lone FF byte is not valid UTF-8 and comes out as U+FFFD, the bytes EF BF BD.
    EXPECT_EQ(second[9].text, "/data/root/bad\xEF\xBF\xBD");
}

// The share is taken of the total passed in, not of the siblings' sum: 250 of 1000 and 750 of 3000
// both give 25.00%. A total of zero gives 0.00% instead of a division by zero.
TEST(Tooltip, DescribesTheTile) {
    FileNode root = make_root("/d");
    insert_file(root, "q.bin", 250);
    insert_file(root, "rest", 750);
    insert_dir(root, "sub");
    compute_sizes(root);
    const auto lines = tooltip_lines(root.children[0], 1000);
    EXPECT_EQ(lines[0], "q.bin");
    EXPECT_EQ(lines[1], "Type: File");
    EXPECT_EQ(lines[2], "Size: 250 B");
    EXPECT_EQ(lines[3], "Of directory: 25.00%");
    EXPECT_EQ(lines[4], "Path: /d/q.bin");
    EXPECT_EQ(tooltip_lines(root.children[2], 0)[1], "Type: Directory");
    EXPECT_EQ(tooltip_lines(root.children[2], 0)[3], "Of directory: 0.00%");
    EXPECT_EQ(tooltip_lines(root.children[1], 3000)[3], "Of directory: 25.00%");
}

// The box starts 16 away from the pointer: 100 + 16 = 116 on one side, 900 - 16 - 200 = 684 on the
// other. It is then pushed back inside: from 340 + 16 = 356 a height of 400 would end at 756, so
// it moves up to 700 - 400 = 300. For a box wider than the display, 1000 - 1200 is negative and
// the corner stays at 0.
TEST(Tooltip, OpensTowardsTheMiddleOfTheDisplayAndStaysInsideIt) {
    const ImVec2 display(1000, 700);
    struct Case {
        ImVec2 pointer;
        ImVec2 box;
        ImVec2 corner;
    } cases[] = {
        {{100, 100}, {200, 100}, {116, 116}},  // upper left: right of and below the pointer
        {{900, 600}, {200, 100}, {684, 484}},  // lower right: left of and above it
        {{500, 350}, {200, 100}, {516, 366}},  // on the centre counts as left and above
        {{501, 351}, {200, 100}, {285, 235}},
        // Near an edge the box keeps to its side of the pointer as far as the edge allows.
        {{100, 340}, {200, 400}, {116, 300}},  // would reach below the bottom
        {{480, 100}, {600, 100}, {400, 116}},  // would reach past the right edge
        {{520, 360}, {600, 400}, {0, 0}},      // would start left of and above the window
        // A box larger than the display shows its top-left corner.
        {{100, 100}, {1200, 800}, {0, 0}},
    };
    for (const Case& c : cases) {
        const ImVec2 corner = tooltip_placement(c.pointer, display, c.box);
        EXPECT_EQ(corner.x, c.corner.x) << c.pointer.x << "," << c.pointer.y;
        EXPECT_EQ(corner.y, c.corner.y) << c.pointer.x << "," << c.pointer.y;
    }
}

}  // namespace
