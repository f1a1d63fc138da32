#include "layout/tail_sum.hpp"

#include <cmath>
#include <limits>

namespace tarvok {
namespace {

constexpr long double DOUBLE_ROUNDOFF = 0x1p-53L;
constexpr long double EXTENDED_ROUNDOFF = 0x1p-63L;  // generous for an 80-bit mantissa

// Relative distance, for a tail of `count` values, between its ordered 64-bit sum and its
// 80-bit estimate: each is within about count * roundoff of the true sum; doubled to cover
// second-order terms and the rounding of the bounds themselves.
long double relative_error(std::size_t count, double slack) {
    const auto k = static_cast<long double>(count);
    return static_cast<long double>(slack) *
           (2.0L * k * (DOUBLE_ROUNDOFF + EXTENDED_ROUNDOFF) + 8.0L * DOUBLE_ROUNDOFF);
}

}  // namespace

TailSum::TailSum(std::span<const double> values, std::size_t start, long double estimate,
                 double slack)
    : values_(values), start_(start), estimate_(estimate) {
    const long double error = relative_error(values.size() - start, slack);
    const auto low = static_cast<double>(estimate * (1.0L - error));
    const auto high = static_cast<double>(estimate * (1.0L + error));
    low_ = std::nextafter(low, 0.0);
    high_ = std::nextafter(high, std::numeric_limits<double>::infinity());
}

double TailSum::exact() {
    if (!exact_) {
        double sum = 0.0;
        for (std::size_t i = start_; i < values_.size(); ++i) sum += values_[i];
        exact_ = sum;
    }
    return *exact_;
}

std::pair<float, float> TailSum::ratio_bounds(double part) const {
    if (exact_) {
        const auto r = static_cast<float>(part / *exact_);
        return {r, r};
    }
    if (low_ > 0.0 && std::isfinite(high_)) {
        return {static_cast<float>(part / high_), static_cast<float>(part / low_)};
    }
    return {0.0f, std::numeric_limits<float>::infinity()};
}

float TailSum::ratio(double part) {
    if (!exact_ && low_ > 0.0 && std::isfinite(high_)) {
        // Division and narrowing are monotonic: equal ends settle every sum in between.
        const auto smallest = static_cast<float>(part / high_);
        const auto largest = static_cast<float>(part / low_);
        if (smallest == largest) return smallest;
    }
    return static_cast<float>(part / exact());
}

TailSums::TailSums(std::span<const double> values, double slack)
    : values_(values), suffix_(values.size() + 1, 0.0L), slack_(slack) {
    for (std::size_t i = values.size(); i > 0; --i) {
        suffix_[i - 1] = suffix_[i] + static_cast<long double>(values[i - 1]);
    }
}

TailSum TailSums::from(std::size_t start) const {
    return TailSum(values_, start, suffix_[start], slack_);
}

}  // namespace tarvok
