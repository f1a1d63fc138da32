#include "layout/treemap_layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "layout/tail_sum.hpp"

namespace tarvok {
namespace {

constexpr float MAX_ASPECT = std::numeric_limits<float>::max();

// The free rectangle that rows are cut from, in 32-bit geometry.
struct FreeRect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};

float aspect(float width, float height) {
    if (width <= 0.0f || height <= 0.0f) return MAX_ASPECT;
    const float q = width / height;
    return std::max(q, 1.0f / q);
}

// Worst aspect ratio of a candidate row whose shares lie between `f_min` and `f_max`. Every
// item of a row shares one extent and the other grows monotonically with its share, so the
// worst item is always one of the two extremes: this equals taking the maximum over all items.
float worst_aspect(const FreeRect& r, float s, double row_sum, float f_min, float f_max) {
    const auto rs = static_cast<float>(row_sum);
    float worst = 0.0f;
    for (const float f : {f_min, f_max}) {
        if (r.h > r.w) {
            worst = std::max(worst, aspect((r.w * f) / rs, s * r.h));
        } else {
            worst = std::max(worst, aspect(r.w * s, (f * r.h) / rs));
        }
    }
    return worst;
}

struct Row {
    std::size_t length = 1;
    double sum = 0.0;  // of the shares in the row, added in list order
};

// A candidate row: the sum of its shares and the least and greatest of them, as 32-bit.
struct Candidate {
    double sum = 0.0;
    float f_min = 0.0f;
    float f_max = 0.0f;
};

// The worst aspect of a candidate row for each ratio to the remaining sum it may have: both the
// same once the ratio is settled. Only when the ratio may be one of two neighbouring floats is it
// left open; beyond that the remaining sum is added up.
std::pair<float, float> worst_aspects(const FreeRect& r, TailSum& remaining, const Candidate& c) {
    auto [low, high] = remaining.ratio_bounds(c.sum);
    if (low != high && std::nextafter(low, std::numeric_limits<float>::infinity()) != high) {
        low = high = remaining.ratio(c.sum);
    }
    const float w_low = worst_aspect(r, low, c.sum, c.f_min, c.f_max);
    const float w_high = low == high ? w_low : worst_aspect(r, high, c.sum, c.f_min, c.f_max);
    return {w_low, w_high};
}

// Whether a row that accepted `best` stops before `worst` (worse aspect), when that is the same
// for every value each may have.
std::optional<bool> stops(std::pair<float, float> best, std::pair<float, float> worst) {
    const bool a = best.first < worst.first;
    const bool b = best.first < worst.second;
    const bool c = best.second < worst.first;
    const bool d = best.second < worst.second;
    if (a == b && b == c && c == d) return a;
    return std::nullopt;
}

// The row starting at `start`: it grows while its worst aspect does not get worse. The ratios
// of its candidates to the remaining sum are settled from the sum's interval where that decides
// the row alike; only a decision the interval leaves open adds the remaining sum up.
Row find_row(const std::vector<double>& shares, std::size_t start, TailSum& remaining,
             const FreeRect& r) {
    std::pair<float, float> best{MAX_ASPECT, MAX_ASPECT};
    std::optional<Candidate> accepted;
    Row row{1, shares[start]};
    Candidate c{0.0, std::numeric_limits<float>::infinity(),
                -std::numeric_limits<float>::infinity()};
    for (std::size_t end = start + 1; end <= shares.size(); ++end) {
        // Summing in list order from `start` gives exactly the slice sum of [start, end).
        c.sum += shares[end - 1];
        const auto f = static_cast<float>(shares[end - 1]);
        c.f_min = std::min(c.f_min, f);
        c.f_max = std::max(c.f_max, f);
        if (c.sum <= 0.0) continue;
        std::pair<float, float> worst = worst_aspects(r, remaining, c);
        std::optional<bool> stop = stops(best, worst);
        if (!stop) {
            remaining.settle();
            if (accepted) best = worst_aspects(r, remaining, *accepted);
            worst = worst_aspects(r, remaining, c);
            stop = best.first < worst.first;
        }
        if (*stop) break;
        row = {end - start, c.sum};
        best = worst;
        accepted = c;
    }
    return row;
}

void place_row(const std::vector<double>& shares, std::span<const FileNode> children,
               std::size_t start, std::size_t len, double row_sum, float s, FreeRect& r,
               std::vector<TreemapTile>& out) {
    float offset = 0.0f;
    if (r.h > r.w) {
        const float rh = r.h * s;
        for (std::size_t j = start; j < start + len; ++j) {
            const float item_w = static_cast<float>(shares[j] / row_sum) * r.w;
            out.push_back({j, children[j].size, shares[j], r.x + offset, r.y, item_w, rh,
                           children[j].is_dir});
            offset += item_w;
        }
        r.y += rh;
        r.h -= rh;
    } else {
        const float cw = s * r.w;
        for (std::size_t j = start; j < start + len; ++j) {
            const float item_h = static_cast<float>(shares[j] / row_sum) * r.h;
            out.push_back({j, children[j].size, shares[j], r.x, r.y + offset, cw, item_h,
                           children[j].is_dir});
            offset += item_h;
        }
        r.x += cw;
        r.w -= cw;
    }
}

double sum_of(const std::vector<double>& shares) {
    double sum = 0.0;
    for (const double share : shares) sum += share;
    return sum;
}

// Shares normalised so that they add up to 1; empty when nothing has a size.
std::vector<double> normalised_shares(std::span<const FileNode> children) {
    const std::uint64_t total = total_size(children);
    if (total == 0) return {};
    std::vector<double> shares;
    shares.reserve(children.size());
    for (const FileNode& child : children) {
        shares.push_back(static_cast<double>(child.size) / static_cast<double>(total));
    }
    const double p = sum_of(shares);
    if (p == 0.0) return {};
    for (double& share : shares) share /= p;
    return shares;
}

}  // namespace

std::vector<TreemapTile> layout_treemap(std::span<const FileNode> children, float width,
                                        float height) {
    return detail::layout_treemap(children, width, height, 1.0);
}

std::vector<TreemapTile> detail::layout_treemap(std::span<const FileNode> children, float width,
                                                float height, double slack) {
    const std::vector<double> shares = normalised_shares(children);
    std::vector<TreemapTile> tiles;
    if (shares.empty()) return tiles;
    tiles.reserve(shares.size());
    const TailSums tails(shares, slack);
    FreeRect r{0.0f, 0.0f, width, height};
    std::size_t start = 0;
    while (r.h > 0.0f && r.w > 0.0f && start < shares.size()) {
        TailSum remaining = tails.from(start);
        if (!remaining.positive()) break;
        const Row row = find_row(shares, start, remaining, r);
        if (row.sum <= 0.0) break;
        place_row(shares, children, start, row.length, row.sum, remaining.ratio(row.sum), r, tiles);
        start += row.length;
    }
    return tiles;
}

}  // namespace tarvok
