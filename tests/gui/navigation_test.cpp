/*
 * Tests the location text and the clamping of a selected index on a small tree built in memory.
 * The stack runs from the root down, so pushing a child stands for entering it.
 */
#include <gtest/gtest.h>

#include "app/navigation.hpp"

namespace {

using namespace tarvok;
using namespace tarvok::gui;

// root -> docs (two files), root -> x, y, z, w files: six children in all.
NavigationStack root_only() {
    FileNode root = make_root("/home/me/root");
    insert_file(root, "docs/one", 5);
    insert_file(root, "docs/two", 4);
    for (const char* name : {"x", "y", "z", "w", "v"}) insert_file(root, name, 1);
    // Sizes come before the sort that uses them: docs adds up to 9 against 1 for each file, so it
    // is children[0].
    compute_sizes(root);
    sort_by_size(root);
    return {root};
}

TEST(Navigation, LocationJoinsNamesFromTheRootDown) {
    NavigationStack stack = root_only();
    EXPECT_EQ(location_text_of(stack), "root");
    stack.push_back(stack[0].children[0]);
    EXPECT_EQ(location_text_of(stack), "root / docs");
}

TEST(Navigation, ClampKeepsTheIndexWithinTheChildren) {
    const NavigationStack stack = root_only();
    const FileNode& root = stack[0];
    const FileNode empty = make_root("/empty");
    struct Case {
        const FileNode& directory;
        std::size_t index;
        std::size_t expected;
    };
    // With six children the last index is 5, so 6 and 99 become 5; without children the index
    // comes back unchanged.
    for (const Case& c : {Case{root, 0, 0}, Case{root, 5, 5}, Case{root, 6, 5}, Case{root, 99, 5},
                          Case{empty, 0, 0}, Case{empty, 7, 7}}) {
        EXPECT_EQ(clamp_selection(c.directory, c.index), c.expected) << c.index;
    }
}

}  // namespace
