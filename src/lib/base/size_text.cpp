#include "base/size_text.hpp"

#include <charconv>

namespace tarvok {

namespace {

struct Scaled {
    double value;
    std::size_t unit;
};

// Only called for 1024 bytes and more.
Scaled scale(std::uint64_t bytes) {
    double value = static_cast<double>(bytes) * (1.0 / 1024.0);
    std::size_t unit = 1;
    while (value >= 1024.0 && unit < SIZE_UNITS.size() - 1) {
        value *= 1.0 / 1024.0;
        ++unit;
    }
    return {value, unit};
}

}  // namespace

std::size_t size_unit(std::uint64_t bytes) {
    return bytes < 1024 ? 0 : scale(bytes).unit;
}

std::string format_size(std::uint64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " B";
    const auto [value, unit] = scale(bytes);
    // to_chars prints the exact binary value correctly rounded, ties to even.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    std::string out(buf, res.ptr);
    out.push_back(' ');
    out.append(SIZE_UNITS[unit]);
    return out;
}

}  // namespace tarvok
