#include "shaping/cut_text.hpp"

#include <algorithm>

namespace tarvok::gui {

std::size_t cluster_prefix(const CodePoints& text, const std::vector<std::uint32_t>& clusters,
                           std::size_t limit) {
    if (text.text.size() <= limit || clusters.empty()) {
        return text.byte_of[std::min(limit, text.text.size())];
    }
    // The last cluster that starts within the limit is the first left out: it ends past it.
    const auto first_out = std::upper_bound(clusters.begin(), clusters.end(), limit) - 1;
    std::size_t end = *first_out;
    if (end == 0) end = clusters.size() > 1 ? clusters[1] : text.text.size();
    return text.byte_of[end];
}

std::vector<std::size_t> cut_offsets(const CodePoints& text,
                                     const std::vector<std::uint32_t>& clusters) {
    std::vector<std::size_t> offsets;
    for (std::size_t c = 1; c < clusters.size(); ++c) offsets.push_back(text.byte_of[clusters[c]]);
    if (!text.text.empty()) offsets.push_back(text.byte_of.back());
    return offsets;
}

}  // namespace tarvok::gui
