#include <gtest/gtest.h>

#include <string>

#include "text/entry_access.hpp"
#include "tree/file_node.hpp"
#include "widgets/access_widgets.hpp"

namespace {

using namespace tarvok;
using namespace tarvok::gui;

// "a-very-long-name..." (45 characters), a directory "docs" of one file, a name that is not
// UTF-8, each with its own size.
FileNode directory_of_three() {
    FileNode root = make_root("/scan");
    insert_file(root, std::string(45, 'n') + ".txt", 5000);
    insert_file(root, "docs/report.pdf", 4000);
    insert_file(root, "bad\xff", 10);
    compute_sizes(root);
    sort_by_size(root);
    return root;
}

TEST(EntryAccess, RowsHoldTheWholeNameTheSizeAndTheKindOfEachEntry) {
    const FileNode root = directory_of_three();
    const auto rows = entry_rows(root, {});
    ASSERT_EQ(rows->count(), 3u);
    // Whole where the cell cuts it, and never a byte a screen reader's bus would refuse.
    EXPECT_EQ(rows->text(0, 0), std::string(45, 'n') + ".txt");
    EXPECT_EQ(rows->text(0, 1), "4.88 KB");
    EXPECT_EQ(rows->text(0, 2), "File");
    EXPECT_EQ(rows->text(1, 0), "docs");
    EXPECT_EQ(rows->text(1, 2), "Directory");
    EXPECT_EQ(rows->text(2, 0), "bad\xEF\xBF\xBD");
    EXPECT_FALSE(rows->enterable(0));
    EXPECT_TRUE(rows->enterable(1));
    // The same entries, whoever holds them; another directory's are others.
    EXPECT_EQ(rows->identity(), entry_rows(FileNode(root), {})->identity());
    EXPECT_NE(rows->identity(), entry_rows(root.children[1], {})->identity());
    const auto tiles = entry_tiles(root, 2, {});
    ASSERT_EQ(tiles->count(), 2u);  // only those the layout gave a tile
    EXPECT_EQ(tiles->text(1, 0), "docs, 3.91 KB");
}

TEST(EntryAccess, RowsLieWhereTheTableLaidThemOutAndOnlyThoseInViewShow) {
    const FileNode root = directory_of_three();
    RowPlaces places;
    places.first_top = 80.0f;  // row 0 scrolled up by 20 above a body starting at 100
    places.row_height = 20.0f;
    places.column_edges = {10.0f, 110.0f, 190.0f, 250.0f};
    places.visible = {10.0f, 100.0f, 250.0f, 130.0f};
    const auto rows = entry_rows(root, places);
    EXPECT_EQ(rows->shown(), (std::pair<std::size_t, std::size_t>{1, 3}));
    EXPECT_FALSE(rows->bounds(0, AccessItems::ALL));  // scrolled away
    EXPECT_EQ(rows->bounds(1, AccessItems::ALL), (AccessRect{10.0f, 100.0f, 250.0f, 120.0f}));
    EXPECT_EQ(rows->bounds(1, 1), (AccessRect{110.0f, 100.0f, 190.0f, 120.0f}));
    EXPECT_EQ(rows->bounds(2, 2), (AccessRect{190.0f, 120.0f, 250.0f, 130.0f}));  // in part
}

TEST(AccessWidgets, NamesAButtonByItsWords) {
    EXPECT_EQ(label_words("\xEE\x8F\x90 Start Scan"), "Start Scan");  // U+E3D0
    EXPECT_EQ(label_words("OK"), "OK");
    EXPECT_EQ(label_words("\xEE\x8F\x90"), "\xEE\x8F\x90");
}

}  // namespace
