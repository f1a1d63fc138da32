#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shaping/code_points.hpp"

namespace tarvok::gui {

// Where text may be cut: between clusters (LineLayout::clusters), never inside a grapheme or a
// ligature, counted in reading order.

// The bytes of the longest run of whole clusters from the start that holds at most `limit` code
// points, or of the first cluster when even that holds more: text cut to a length is cut there,
// and what follows is left out.
std::size_t cluster_prefix(const CodePoints& text, const std::vector<std::uint32_t>& clusters,
                           std::size_t limit);

// The byte offsets `text` may be cut at, from the end of its first cluster to its end.
std::vector<std::size_t> cut_offsets(const CodePoints& text,
                                     const std::vector<std::uint32_t>& clusters);

}  // namespace tarvok::gui
