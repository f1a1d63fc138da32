/*
 * Checks how a stack of directories and a selected index change together when a request to enter
 * or go up is applied, how the stack reads as a location, and how an index is clamped. Each test
 * builds its own stack from one small tree, so no state passes between them.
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
    compute_sizes(root);
    // The tests rely on this order: docs totals 5 + 4 = 9 against 1 for each file, so children[0]
    // is the directory and children[1] a file.
    sort_by_size(root);
    return {root};
}

NavigationRequests enter(const FileNode& directory) {
    return {false, directory};
}
NavigationRequests go_up() {
    return {true, std::nullopt};
}

TEST(Navigation, LocationJoinsNamesFromTheRootDown) {
    NavigationStack stack = root_only();
    EXPECT_EQ(location_text_of(stack), "root");
    std::size_t selected = 0;
    auto request = enter(stack[0].children[0]);
    apply_navigation(stack, selected, request);
    EXPECT_EQ(location_text_of(stack), "root / docs");
}

TEST(Navigation, EnterAndGoUpResetTheSelectionAndKeepTheRoot) {
    NavigationStack stack = root_only();
    std::size_t selected = 4;
    auto request = enter(stack[0].children[0]);
    apply_navigation(stack, selected, request);
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack.back().name, "docs");
    EXPECT_EQ(selected, 0u);

    selected = 1;
    request = go_up();
    apply_navigation(stack, selected, request);
    EXPECT_EQ(stack.size(), 1u);
    EXPECT_EQ(selected, 0u);  // not the directory that was left

    // A nonzero index shows that the repeated request still resets the selection, though the stack
    // stays at one entry.
    selected = 3;
    apply_navigation(stack, selected, request);  // at the root: nothing to remove
    EXPECT_EQ(stack.size(), 1u);
    EXPECT_EQ(selected, 0u);
}

TEST(Navigation, AFileIsNeverEntered) {
    NavigationStack stack = root_only();
    // Starts away from 0 so that a refused entry can be told from one that resets the selection.
    std::size_t selected = 2;
    auto request = enter(stack[0].children[1]);
    ASSERT_FALSE(request.pending_navigation->is_dir);
    apply_navigation(stack, selected, request);
    EXPECT_EQ(stack.size(), 1u);
    EXPECT_EQ(selected, 2u);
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
    // Six children make 5 the last index, so 6 and 99 both become 5; with no children there is no
    // last index, and 7 stays 7.
    for (const Case& c : {Case{root, 0, 0}, Case{root, 5, 5}, Case{root, 6, 5}, Case{root, 99, 5},
                          Case{empty, 0, 0}, Case{empty, 7, 7}}) {
        EXPECT_EQ(clamp_selection(c.directory, c.index), c.expected) << c.index;
    }
}

}  // namespace
