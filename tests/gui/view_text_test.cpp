#include <gtest/gtest.h>

#include <string>

#include "text/entry_text.hpp"
#include "text/icons.hpp"
#include "treemap/tile_tooltip.hpp"
#include "views/details_panel.hpp"

namespace {

using namespace tarvok;
using namespace tarvok::gui;

std::string repeat(const std::string& unit, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += unit;
    return out;
}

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

struct Tree {
    FileNode root = make_root("/data/root");
    Tree() {
        insert_file(root, "big.bin", 3 * 1024);
        insert_file(root, "sub/x.txt", 100);
        insert_dir(root, "empty");
        compute_sizes(root);
        sort_by_size(root);
    }
    const FileNode& child(const std::string& name) const {
        for (const auto& c : root.children) {
            if (c.name == name) return c;
        }
        throw std::logic_error(name);
    }
};

std::vector<std::string> texts(const std::vector<DetailLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) {
        if (l.kind == DetailLine::Kind::Space) {
            std::string space = "<";
            space += std::to_string(static_cast<int>(l.points));
            out.push_back(space + ">");
        } else if (l.kind == DetailLine::Kind::Separator) {
            out.push_back("---");
        } else {
            out.push_back(l.value.empty() ? l.text : l.text + " " + l.value);
        }
    }
    return out;
}

TEST(Details, SelectedFileThenStatisticsThenDirectory) {
    Tree t;
    const auto lines = details_lines(t.root, 0, t.root, 0);
    const std::vector<std::string> want = {"Details",
                                           "---",
                                           "Selected Item Details",
                                           "<5>",
                                           "Name: big.bin",
                                           "Type: File",
                                           "Size: 3.00 KB",
                                           "<5>",
                                           "Path:",
                                           "/data/root/big.bin",
                                           "<12>",
                                           "---",
                                           "<4>",
                                           "Scan Statistics",
                                           "<5>",
                                           "Total Size: 3.10 KB",
                                           "Skipped: 0 entries",
                                           "<10>",
                                           "Current Directory",
                                           "<5>",
                                           "Name: root",
                                           "Size: 3.10 KB",
                                           "Items: 3"};
    EXPECT_EQ(texts(lines), want);
    EXPECT_EQ(lines[2].kind, DetailLine::Kind::Title);
    EXPECT_EQ(lines[4].kind, DetailLine::Kind::Row);
    EXPECT_EQ(lines[9].kind, DetailLine::Kind::Path);
}

TEST(Details, DirectoriesCountTheirChildren) {
    Tree t;
    const auto sub = texts(details_lines(t.root, 1, t.root, 7));
    EXPECT_EQ(sub[4], "Name: sub");
    EXPECT_EQ(sub[5], "Type: Directory");
    EXPECT_EQ(sub[11], "Children: 1 items");
    EXPECT_EQ(sub[18], "Skipped: 7 entries");
    const auto empty = texts(details_lines(t.root, 2, t.root, 0));
    EXPECT_EQ(empty[11], "Children: 0 items");
}

TEST(Details, NothingSelectedAtOrPastTheEnd) {
    Tree t;
    for (const std::size_t index : {std::size_t{3}, std::size_t{99}}) {
        const auto lines = details_lines(t.root, index, t.root, 0);
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines[2].kind, DetailLine::Kind::Hint);
        EXPECT_EQ(lines[2].text, "No item selected");
        EXPECT_EQ(lines[4].text, "Click an item in the tree to view details.");
    }
    const FileNode& empty = t.child("empty");
    const auto lines = texts(details_lines(empty, 0, t.root, 0));
    EXPECT_EQ(lines[2], "No item selected");
    EXPECT_EQ(lines.back(), "Items: 0");
    EXPECT_EQ(lines[lines.size() - 3], "Name: empty");
}

TEST(Details, LongNamesAndBadBytesInPaths) {
    FileNode root = make_root("/data/root");
    const std::string long_name = std::string(50, 'n');
    insert_file(root, long_name, 1);
    insert_file(root, "bad\xFF", 1);
    compute_sizes(root);
    const auto first = details_lines(root, 0, root, 0);
    EXPECT_EQ(first[4].value, long_name);
    const auto second = details_lines(root, 1, root, 0);
    EXPECT_EQ(second[9].text, "/data/root/bad\xEF\xBF\xBD");
}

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

TEST(Tooltip, OpensTowardsTheMiddleOfTheDisplay) {
    const ImVec2 display(1000, 700);
    const auto top_left = tooltip_placement(ImVec2(100, 100), display);
    EXPECT_EQ(top_left.position.x, 116);
    EXPECT_EQ(top_left.position.y, 116);
    EXPECT_EQ(top_left.pivot.x, 0);
    EXPECT_EQ(top_left.pivot.y, 0);
    const auto bottom_right = tooltip_placement(ImVec2(900, 600), display);
    EXPECT_EQ(bottom_right.position.x, 884);
    EXPECT_EQ(bottom_right.position.y, 584);
    EXPECT_EQ(bottom_right.pivot.x, 1);
    EXPECT_EQ(bottom_right.pivot.y, 1);
    // Exactly on the centre counts as left / above.
    EXPECT_EQ(tooltip_placement(ImVec2(500, 350), display).pivot.x, 0);
}

}  // namespace
