/*
 * Exercises the in-memory tree. insert_file and insert_dir split a relative path into components
 * and create the nodes that are missing, compute_sizes totals directories from what lies below
 * them, and sort_by_size orders children by stored size. Inserting below a directory leaves its
 * size alone, so compute_sizes has to run before totals are read or sorted by. Children are
 * changed through mut(), which keeps copies of a tree apart, and the deep tests repeat these
 * operations on a small stack.
 */
#include "tree/file_node.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "small_stack.hpp"
#include "tree_fixtures.hpp"

namespace {

using tarvok::FileNode;
using tarvok::testing::add;

std::vector<std::string> child_names(const FileNode& node) {
    std::vector<std::string> names;
    for (const FileNode& child : node.children) names.push_back(child.name);
    return names;
}

TEST(InsertFile, CreatesMissingDirectoriesAndFullPaths) {
    FileNode root = tarvok::make_root("/data/photos");
    tarvok::insert_file(root, "a/b.txt", 10);
    tarvok::insert_file(root, "a/c.txt", 5);

    ASSERT_EQ(child_names(root), std::vector<std::string>{"a"});
    const FileNode& a = root.children[0];
    EXPECT_TRUE(a.is_dir);
    EXPECT_EQ(a.size, 0u);
    EXPECT_EQ(child_names(a), (std::vector<std::string>{"b.txt", "c.txt"}));
    EXPECT_FALSE(a.children[0].is_dir);
    EXPECT_EQ(a.children[0].size, 10u);
    EXPECT_EQ(root.path_text(), "/data/photos");
    EXPECT_EQ(a.path_text(), "/data/photos/a");
    EXPECT_EQ(a.children[1].path_text(), "/data/photos/a/c.txt");

    EXPECT_EQ(tarvok::compute_sizes(root), 15u);
    EXPECT_EQ(root.size, 15u);
    EXPECT_EQ(root.children[0].size, 15u);
}

// The root path is kept exactly as given; children never get a doubled separator.
TEST(InsertFile, JoinsChildPathsToTheRootPathAsGiven) {
    struct Case {
        const char* root;
        const char* child_path;
    };
    for (const Case c : {Case{"/", "/x/y"}, Case{"/data/", "/data/x/y"}, Case{".", "./x/y"},
                         Case{"rel", "rel/x/y"}}) {
        FileNode root = tarvok::make_root(c.root);
        tarvok::insert_file(root, "x/y", 1);
        EXPECT_EQ(root.path_text(), c.root);
        EXPECT_EQ(root.children[0].children[0].path_text(), c.child_path);
    }
}

TEST(InsertFile, SamePathTwiceAddsBothSizesInOneNode) {
    FileNode root = tarvok::make_root("/r");
    tarvok::insert_file(root, "f", 7);
    tarvok::insert_file(root, "f", 8);
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0].size, 15u);
}

TEST(InsertFile, SeparatorsAndDotComponentsDoNotMakeNodes) {
    FileNode root = tarvok::make_root("/r");
    // This path and the next both reduce to a, b, c, so a single node c holds 1 + 2 = 3.
    tarvok::insert_file(root, "a//b/./c", 1);
    tarvok::insert_file(root, "a/b/c/", 2);
    // The empty path has no component, so its 99 bytes are counted nowhere.
    tarvok::insert_file(root, "", 99);

    ASSERT_EQ(child_names(root), std::vector<std::string>{"a"});
    const FileNode& b = root.children[0].children[0];
    ASSERT_EQ(child_names(b), std::vector<std::string>{"c"});
    EXPECT_EQ(b.children[0].size, 3u);
    EXPECT_EQ(tarvok::compute_sizes(root), 3u);
}

TEST(InsertFile, NamesAreComparedAsExactBytes) {
    FileNode root = tarvok::make_root("/r");
    // The last two names look the same on screen, but one holds the accented letter as C3 A9 and
    // the other an e followed by the combining accent CC 81, so they stay two nodes.
    for (const char* name : {"Readme", "readme", "README", "caf\xC3\xA9", "cafe\xCC\x81"}) {
        tarvok::insert_file(root, name, 1);
    }
    tarvok::insert_file(root, "readme", 1);
    EXPECT_EQ(child_names(root), (std::vector<std::string>{"Readme", "readme", "README",
                                                           "caf\xC3\xA9", "cafe\xCC\x81"}));
    EXPECT_EQ(root.children[1].size, 2u);
}

TEST(Sizes, SaturateInsteadOfWrapping) {
    FileNode root = tarvok::make_root("/r");
    tarvok::insert_file(root, "big", UINT64_MAX - 1);
    // Wrapping would give 3 here. In d below, UINT64_MAX - 3 plus 4 would wrap to 0, and the
    // root's sum of big and d overflows once more.
    tarvok::insert_file(root, "big", 5);
    EXPECT_EQ(root.children[0].size, UINT64_MAX);

    tarvok::insert_file(root, "d/x", UINT64_MAX - 3);
    tarvok::insert_file(root, "d/y", 4);
    EXPECT_EQ(tarvok::compute_sizes(root), UINT64_MAX);
    EXPECT_EQ(root.children[1].size, UINT64_MAX);
}

TEST(ComputeSizes, EmptyDirectoryIsZeroWhateverWasStored) {
    FileNode root = tarvok::make_root("/r");
    tarvok::insert_dir(root, "empty");
    tarvok::insert_file(root, "f", 4);
    root.size = 1234;
    // The stale 77 here and the 1234 on the root must be replaced by the new totals, not added to
    // them.
    root.children.mut()[0].size = 77;

    EXPECT_EQ(tarvok::compute_sizes(root), 4u);
    EXPECT_EQ(root.children[0].size, 0u);
    EXPECT_EQ(tarvok::compute_sizes(root.children.mut()[1]), 4u);
}

TEST(InsertDir, MarksEveryComponentAsDirectoryAndChangesNoSize) {
    FileNode root = tarvok::make_root("/r");
    tarvok::insert_file(root, "x", 3);
    // x was a file of 3 bytes. Going through it makes it a directory, but the 3 stays until
    // compute_sizes replaces it.
    tarvok::insert_dir(root, "x/y/z");
    const FileNode& x = root.children[0];
    EXPECT_TRUE(x.is_dir);
    EXPECT_EQ(x.size, 3u);
    EXPECT_TRUE(x.children[0].is_dir);
    EXPECT_TRUE(x.children[0].children[0].is_dir);
    EXPECT_EQ(x.children[0].children[0].path_text(), "/r/x/y/z");
}

// The model does not forbid a file with children: the last insert decides the kind.
TEST(InsertFile, FileOverADirectoryKeepsItsChildrenUntilMadeADirectoryAgain) {
    FileNode root = tarvok::make_root("/r");
    tarvok::insert_dir(root, "x/y");
    // This marks x as a file and adds 3 to its size of 0, with y still below it. compute_sizes
    // then keeps the file's own 3 instead of replacing it with its children's total of 0.
    tarvok::insert_file(root, "x", 3);
    const FileNode& x = root.children[0];
    EXPECT_FALSE(x.is_dir);
    EXPECT_EQ(child_names(x), std::vector<std::string>{"y"});
    EXPECT_EQ(tarvok::compute_sizes(root), 3u);
    EXPECT_EQ(x.size, 3u);

    // Passing through x makes it a directory again, so its total is rebuilt from y (0) and z (1),
    // and the old 3 is dropped.
    tarvok::insert_file(root, "x/z", 1);
    EXPECT_TRUE(root.children[0].is_dir);
    EXPECT_EQ(tarvok::compute_sizes(root), 1u);
}

TEST(SortBySize, LargestFirstStableForTiesAtEveryLevel) {
    FileNode root = tarvok::make_root("/r");
    tarvok::insert_file(root, "B", 100);
    tarvok::insert_file(root, "a", 100);
    tarvok::insert_file(root, "small", 1);
    tarvok::insert_file(root, "sub/one", 1);
    tarvok::insert_file(root, "sub/three", 3);
    tarvok::insert_file(root, "sub/two", 2);
    tarvok::insert_file(root, "sub/also-three", 3);
    tarvok::insert_file(root, "huge", UINT64_MAX);
    // Must run before the sort: until then sub holds 0 and would come after small. Its total is 1
    // + 3 + 2 + 3 = 9, which puts it between a (100) and small (1). Ties keep insertion order, so
    // B stays ahead of a.
    tarvok::compute_sizes(root);
    tarvok::sort_by_size(root);

    EXPECT_EQ(child_names(root), (std::vector<std::string>{"huge", "B", "a", "sub", "small"}));
    EXPECT_EQ(child_names(root.children[3]),
              (std::vector<std::string>{"three", "also-three", "two", "one"}));
}

struct RootNameCase {
    const char* path;
    const char* name;
};

void PrintTo(const RootNameCase& c, std::ostream* os) {
    *os << '"' << c.path << '"';
}

class RootName : public ::testing::TestWithParam<RootNameCase> {};

TEST_P(RootName, IsTheLastNormalComponentOrDot) {
    const FileNode root = tarvok::make_root(GetParam().path);
    EXPECT_EQ(root.name, GetParam().name);
    EXPECT_TRUE(root.is_dir);
    EXPECT_EQ(root.size, 0u);
    EXPECT_TRUE(root.children.empty());
    EXPECT_EQ(root.path_text(), GetParam().path);
}

// The name is "." when the path has no normal last component, as in "/", "" and paths ending in
// "..", so "a/.." does not give "a". The byte FF can't occur in UTF-8, and that name becomes "."
// too.
INSTANTIATE_TEST_SUITE_P(
    Table, RootName,
    ::testing::Values(RootNameCase{"/home/me", "me"}, RootNameCase{"/home/me/", "me"},
                      RootNameCase{"/home/me/.", "me"}, RootNameCase{"/home//me//", "me"},
                      RootNameCase{"photos", "photos"}, RootNameCase{"./photos", "photos"},
                      RootNameCase{"/", "."}, RootNameCase{"//", "."}, RootNameCase{".", "."},
                      RootNameCase{"", "."}, RootNameCase{"..", "."}, RootNameCase{"a/..", "."},
                      RootNameCase{"/data/\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
                      RootNameCase{"/data/bad\xFF", "."}));

// Copies share storage until one side writes; neither side may ever see the other's changes.
TEST(CopyOnWrite, ChangesToACopyOrTheOriginalStayOnTheirOwnSide) {
    FileNode original = tarvok::make_root("/r");
    tarvok::insert_file(original, "d/e/f", 1);
    tarvok::insert_file(original, "g", 2);
    FileNode copy = original;
    EXPECT_EQ(copy.children.identity(), original.children.identity());

    // The insert has to separate d and e from the original on its way down. In the copy, d then
    // totals 1 + 10 = 11 and the root 13, and sorting puts new before f.
    tarvok::insert_file(copy, "d/e/new", 10);
    tarvok::compute_sizes(copy);
    tarvok::sort_by_size(copy);
    copy.name = "renamed";

    EXPECT_EQ(original.name, "r");
    EXPECT_EQ(original.size, 0u);
    EXPECT_EQ(child_names(original), (std::vector<std::string>{"d", "g"}));
    EXPECT_EQ(child_names(original.children[0].children[0]), std::vector<std::string>{"f"});
    EXPECT_EQ(original.children[0].size, 0u);

    // Now the original is the side that writes: its f grows to 6 and it loses g, while second
    // still has f with 1 and both names.
    FileNode second = original;
    tarvok::insert_file(original, "d/e/f", 5);
    original.children.mut().pop_back();
    EXPECT_EQ(child_names(second), (std::vector<std::string>{"d", "g"}));
    EXPECT_EQ(second.children[0].children[0].children[0].size, 1u);
    EXPECT_EQ(child_names(copy.children[0].children[0]), (std::vector<std::string>{"new", "f"}));
    EXPECT_EQ(copy.children[0].children[0].children[1].size, 1u);

    // second now shares the copy's tree, and clearing copy must not free it: the total of 13 is
    // still there.
    second = copy;
    copy = FileNode{};
    EXPECT_EQ(child_names(second), (std::vector<std::string>{"d", "g"}));
    EXPECT_EQ(second.size, 13u);
}

// Every whole-tree operation, including the destructor, runs on a stack far smaller than a
// recursion over 10,000 levels would need.
TEST(DeepTree, TenThousandLevelsBuiltMeasuredSortedCopiedAndDestroyed) {
    constexpr int DEPTH = 10000;
    std::uint64_t measured = 0;
    std::uint64_t copy_measured = 0;
    std::uint64_t original_after = 0;
    ASSERT_TRUE(tarvok::testing::run_on_small_stack([&] {
        FileNode root = tarvok::testing::make_chain(DEPTH, 42);
        measured = tarvok::compute_sizes(root);
        tarvok::sort_by_size(root);
        {
            FileNode copy = root;
            // Walking down through mut() detaches each level from root, so the 8 written at the
            // bottom changes the copy alone and root still measures 42.
            FileNode* deepest = &copy;
            while (!deepest->children.empty()) deepest = &deepest->children.mut()[0];
            deepest->size = 8;
            copy_measured = tarvok::compute_sizes(copy);
        }
        original_after = tarvok::compute_sizes(root);
        // After the move and the copy back, root and moved hold the same chain. Both are destroyed
        // as the lambda ends, so the 10,000 levels are freed on the small stack.
        FileNode moved = std::move(root);
        root = moved;
    }));
    EXPECT_EQ(measured, 42u);
    EXPECT_EQ(copy_measured, 8u);
    EXPECT_EQ(original_after, 42u);
}

TEST(DeepTree, InsertsAlongADeepPathReachTheBottom) {
    std::string path;
    // 500 directories named d and one leaf make 501 levels below the root.
    for (int i = 0; i < 500; ++i) path += "d/";
    FileNode root = tarvok::make_root("/r");
    tarvok::insert_file(root, path + "leaf", 6);
    tarvok::insert_file(root, path + "leaf", 1);
    const FileNode* node = &root;
    int depth = 0;
    while (!node->children.empty()) {
        // A second child at some level would mean that the second insert had missed the nodes made
        // by the first.
        ASSERT_EQ(node->children.size(), 1u);
        node = &node->children[0];
        ++depth;
    }
    EXPECT_EQ(depth, 501);
    EXPECT_EQ(node->size, 7u);
    EXPECT_EQ(node->path_text(), "/r/" + path + "leaf");
}

}  // namespace
