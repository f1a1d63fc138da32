#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tree/file_node.hpp"

namespace tarvok::gui {

// The directories from the scanned root down to the one being viewed, each an O(1) copy.
using NavigationStack = std::vector<FileNode>;

// Every entry's name from the root down, joined with " / ".
std::string location_text_of(const NavigationStack& stack);

// Keeps `selected_index` at most at the last child of `directory`. For an empty directory the
// last index wraps to the largest value, so the index is kept (and selects nothing).
std::size_t clamp_selection(const FileNode& directory, std::size_t selected_index);

// How often a directory was shown by entering it (the scanned root on the first frame of a
// result included) and how often Go Up was applied: each way in and out takes one path.
struct NavigationCounts {
    std::uint64_t entered = 0;
    std::uint64_t left = 0;
};

}  // namespace tarvok::gui
