#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tree/file_node.hpp"
#include "views/result_area.hpp"

namespace tarvok::gui {

// The directories from the scanned root down to the one being viewed, each an O(1) copy.
using NavigationStack = std::vector<FileNode>;

// Every entry's name from the root down, joined with " / ".
std::string location_text_of(const NavigationStack& stack);

// Keeps `selected_index` at most at the last child of `directory`. For an empty directory the
// last index wraps to the largest value, so the index is kept (and selects nothing).
std::size_t clamp_selection(const FileNode& directory, std::size_t selected_index);

// Go Up, then enter, as asked during a frame; each resets the selection to the first entry.
// The stack never loses its root, and only directories are entered.
void apply_navigation(NavigationStack& stack, std::size_t& selected_index,
                      NavigationRequests& requests);

}  // namespace tarvok::gui
