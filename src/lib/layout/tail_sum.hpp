#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace tarvok {

// The sum of a list's tail [start, n), added in list order in 64-bit floats, as the treemap
// layout defines it, but without adding the tail for every row. The tail is first known only
// to lie in a narrow interval (an 80-bit sum plus the error bound of an ordered 64-bit sum of
// non-negative numbers); that almost always settles the 32-bit ratio the layout asks for, and
// only when it does not is the tail added up exactly as defined.
class TailSum {
public:
    TailSum(std::span<const double> values, std::size_t start, long double estimate, double slack);

    // Whether any value of the tail is positive (the ordered sum is then positive too).
    [[nodiscard]] bool positive() const { return estimate_ > 0.0L; }

    // (part / sum) in 64-bit, taken as 32-bit, bit for bit as with the ordered sum. part > 0.
    float ratio(double part);

    // The values ratio(part) may take, as far as the interval tells without adding the tail:
    // equal ends once it is settled (that is the ratio), else the least and the greatest. Either
    // way the ratio is one of the 32-bit floats from the first to the second.
    [[nodiscard]] std::pair<float, float> ratio_bounds(double part) const;

    // Adds the tail up, so that every ratio from now on is settled.
    void settle() { exact(); }

private:
    double exact();

    std::span<const double> values_;
    std::size_t start_;
    long double estimate_;
    double low_ = 0.0;
    double high_ = 0.0;
    std::optional<double> exact_;
};

// Every tail of a list of non-negative values. `slack` widens the intervals (for tests that
// exercise the exact path).
class TailSums {
public:
    explicit TailSums(std::span<const double> values, double slack = 1.0);
    [[nodiscard]] TailSum from(std::size_t start) const;

private:
    std::span<const double> values_;
    std::vector<long double> suffix_;
    double slack_;
};

}  // namespace tarvok
