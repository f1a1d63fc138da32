#include "text/middle_elision.hpp"

#include <vector>

#include "base/path_rules.hpp"
#include "base/utf8.hpp"
#include "text/entry_text.hpp"

namespace tarvok::gui {
namespace {

// The first of `starts` (ascending) at which `shortened(start)` fits, `starts.size()` when none
// does; shortened text is narrower the later it starts.
template <class Shortened>
std::size_t first_fitting(const std::vector<std::size_t>& starts, float width,
                          const TextMeasure& measure, Shortened&& shortened) {
    std::size_t lo = 0;
    std::size_t hi = starts.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (measure(shortened(starts[mid])) <= width) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}

// Where the separators are that a tail may begin at: all but one ending the path.
std::vector<std::size_t> separators(std::string_view path, OsRules rules) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        if (is_path_separator(path[i], rules)) out.push_back(i);
    }
    return out;
}

// The end of the root and the first name after it, with the separator that follows: "/usr/".
std::size_t head_end(std::string_view path, OsRules rules) {
    std::size_t at = root_length(path, rules);
    while (at < path.size() && !is_path_separator(path[at], rules)) ++at;
    return at < path.size() ? at + 1 : 0;
}

std::string joined(std::string_view a, std::string_view b, std::string_view c) {
    std::string out;
    out.reserve(a.size() + b.size() + c.size());
    out.append(a).append(b).append(c);
    return out;
}

}  // namespace

std::string elide_path_middle(std::string_view path, float width, const TextMeasure& measure,
                              OsRules rules) {
    if (measure(path) <= width) return std::string(path);
    const auto bare = [&](std::size_t start) { return joined(ELLIPSIS, path.substr(start), {}); };
    // As many last components as fit, and the head before them where it fits too.
    const std::vector<std::size_t> starts = separators(path, rules);
    const std::size_t fit = first_fitting(starts, width, measure, bare);
    if (fit < starts.size()) {
        const std::size_t start = starts[fit];
        const std::size_t head = head_end(path, rules);
        if (head > 0 && head <= start) {
            std::string with_head = joined(path.substr(0, head), ELLIPSIS, path.substr(start));
            if (measure(with_head) <= width) return with_head;
        }
        return bare(start);
    }
    // The end of the last component, from a character boundary.
    const std::size_t last = starts.empty() ? 0 : starts.back() + 1;
    std::vector<std::size_t> boundaries;
    for (std::size_t at = last; at < path.size();) {
        boundaries.push_back(at);
        next_code_point(path, at);
    }
    boundaries.push_back(path.size());
    const std::size_t end_fit = first_fitting(boundaries, width, measure, bare);
    return bare(boundaries[std::min(end_fit, boundaries.size() - 1)]);
}

}  // namespace tarvok::gui
