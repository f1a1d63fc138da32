// Where a tree's storage differs from plain vectors and strings: names kept in the list that
// holds their nodes, lists that grow, are cloned on write and reordered in place, and paths put
// together from the lists' directories rather than stored per node.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tree/file_node.hpp"

namespace {

using tarvok::FileNode;

// Names of every length class a list stores differently, some not text at all.
std::vector<std::string> assorted_names() {
    return {"a",
            std::string(127, 'b'),
            std::string(128, 'c'),
            std::string(300, 'd'),
            "\x80\xFF odd",
            "caf\xC3\xA9",
            "x"};
}

TEST(NodeNames, ReadBackWhereverTheyAreKeptAndCopiesOutliveTheirList) {
    const std::vector<std::string> names = assorted_names();
    FileNode dir = tarvok::make_root("/r");
    for (std::size_t i = 0; i < names.size(); ++i) tarvok::add_child(dir, names[i], false, i);
    ASSERT_EQ(dir.children.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(dir.children[i].name, names[i]) << i;
        EXPECT_EQ(dir.children[i].name.size(), names[i].size()) << i;
    }

    std::vector<FileNode> copies(dir.children.begin(), dir.children.end());
    FileNode moved = std::move(dir.children.mut()[3]);
    FileNode assigned;
    assigned = dir.children[2];
    dir = FileNode{};  // every list the names were kept in is gone
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(copies[i].name, names[i]) << i;
    EXPECT_EQ(moved.name, names[3]);
    EXPECT_EQ(assigned.name, names[2]);

    FileNode renamed = copies[0];
    renamed.name = renamed.name.view().substr(0, 0);  // from its own text, to nothing
    EXPECT_TRUE(renamed.name.empty());
    renamed.name = names[3];
    EXPECT_EQ(renamed.name, copies[3].name);
}

// Sizes with many ties, so that the order of equal sizes shows whether the sort kept it.
std::uint64_t tied_size(std::size_t i) {
    return (i * 7919) % 13;
}

std::string nth_name(std::size_t i) {
    return (i % 9 == 0 ? std::string(130, 'L') : std::string("n")) + std::to_string(i);
}

TEST(ChildLists, GrowCloneAndSortWithoutLosingANameOrAPath) {
    constexpr std::size_t COUNT = 1000;  // many growths, and more than any small-sort cut-off
    FileNode root = tarvok::make_root("/base/");
    std::vector<std::pair<std::uint64_t, std::string>> expected;
    for (std::size_t i = 0; i < COUNT; ++i) {
        tarvok::add_child(root, nth_name(i), i % 5 == 0, tied_size(i));
        expected.emplace_back(tied_size(i), nth_name(i));
    }
    FileNode sorted = root;
    ASSERT_EQ(sorted.children.identity(), root.children.identity());
    tarvok::sort_by_size(sorted);
    ASSERT_NE(sorted.children.identity(), root.children.identity());
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });

    for (std::size_t i = 0; i < COUNT; ++i) {
        const FileNode& original = root.children[i];
        EXPECT_EQ(original.name, nth_name(i));
        EXPECT_EQ(original.size, tied_size(i));
        EXPECT_EQ(original.is_dir, i % 5 == 0);
        EXPECT_EQ(original.path_text(), "/base/" + nth_name(i));
        const FileNode& moved = sorted.children[i];
        EXPECT_EQ(moved.size, expected[i].first) << i;
        EXPECT_EQ(moved.name, expected[i].second) << i;
        EXPECT_EQ(moved.path_text(), "/base/" + expected[i].second) << i;
    }
    root = FileNode{};  // the clone keeps nothing of the original
    EXPECT_EQ(sorted.children[COUNT - 1].name, expected.back().second);
}

TEST(Paths, ADirectoryCopiedOutOfItsTreeKeepsItsPathAndItsChildrens) {
    FileNode root = tarvok::make_root("/data/root");
    tarvok::insert_file(root, "a/b/c.txt", 3);
    tarvok::insert_dir(root, "a/b/inner/deeper");
    FileNode b = root.children[0].children[0];
    root = FileNode{};
    EXPECT_EQ(b.path_text(), "/data/root/a/b");
    EXPECT_EQ(b.children[0].path_text(), "/data/root/a/b/c.txt");
    EXPECT_EQ(b.children[1].children[0].path_text(), "/data/root/a/b/inner/deeper");
}

TEST(ChildListWatch, FollowsOneListWithoutKeepingItAlive) {
    FileNode root = tarvok::make_root("/r");
    tarvok::insert_file(root, "x", 1);
    const tarvok::ChildList::Watch watch = root.children.watch();
    EXPECT_TRUE(watch.watches(root.children));
    FileNode copy = root;
    EXPECT_TRUE(watch.watches(copy.children));
    copy.children.mut();  // a list of its own from now on
    EXPECT_FALSE(watch.watches(copy.children));
    EXPECT_FALSE(watch.expired());
    root = FileNode{};
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(watch.watches(root.children));
    EXPECT_TRUE(tarvok::ChildList::Watch().expired());
}

}  // namespace
