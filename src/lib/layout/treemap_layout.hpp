#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tree/file_node.hpp"

namespace tarvok {

struct TreemapTile {
    std::uint64_t child_index = 0;
    std::uint64_t size = 0;
    double share = 0.0;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool is_dir = false;
};

// Squarified layout of `children` (largest first) in a width x height rectangle.
std::vector<TreemapTile> layout_treemap(std::span<const FileNode> children, float width,
                                        float height);

namespace detail {
// The same, with the intervals that settle the rows' remaining sums widened by `slack`, so that
// tests reach the ways of deciding a row the interval leaves open.
std::vector<TreemapTile> layout_treemap(std::span<const FileNode> children, float width,
                                        float height, double slack);
}  // namespace detail

inline std::span<const FileNode> as_span(const ChildList& list) {
    return {list.begin(), list.size()};
}

}  // namespace tarvok
