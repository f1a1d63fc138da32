#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "tree/file_node.hpp"

namespace tarvok::testing {

// Appends (or finds) the child `name` of `parent` and gives it `size`.
inline FileNode& add(FileNode& parent, std::string_view name, std::uint64_t size,
                     bool is_dir = false) {
    FileNode& child = find_or_add_child(parent, name, !is_dir);
    child.size = size;
    return child;
}

// `depth` directories named "d", each the only child of the one above, ending in a file "leaf"
// of `leaf_size` bytes. Built bottom-up without paths, so building costs O(depth) even though
// each directory would otherwise hold its own full path.
inline FileNode make_chain(int depth, std::uint64_t leaf_size) {
    FileNode node;
    node.name = "leaf";
    node.size = leaf_size;
    for (int level = 0; level < depth; ++level) {
        FileNode parent;
        parent.name = "d";
        parent.is_dir = true;
        parent.children.mut().push_back(std::move(node));
        node = std::move(parent);
    }
    return node;
}

}  // namespace tarvok::testing
