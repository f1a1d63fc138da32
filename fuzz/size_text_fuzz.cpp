// The size text every view shows, against the C library's own correctly rounded printing of
// the same scaled value, for any 64-bit count and its neighbours.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/size_text.hpp"
#include "check.hpp"

namespace {

using tarvok::fuzz::check;

std::string reference(std::uint64_t bytes, std::size_t& unit) {
    if (bytes < 1024) {
        unit = 0;
        return std::to_string(bytes) + " B";
    }
    // Scaling by a power of two is exact; so is the comparison with 1024.
    double value = static_cast<double>(bytes) / 1024.0;
    unit = 1;
    while (value >= 1024.0 && unit < tarvok::SIZE_UNITS.size() - 1) {
        value /= 1024.0;
        ++unit;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %s", value, tarvok::SIZE_UNITS[unit].data());
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, data, std::min(size, sizeof bytes));
    for (const std::uint64_t count : {bytes - 1, bytes, bytes + 1}) {
        std::size_t unit = 0;
        const std::string text = tarvok::format_size(count);
        check(text == reference(count, unit), "the value correctly rounded, in its unit", text);
        check(tarvok::size_unit(count) == unit, "size_unit names the unit shown", text);
    }
    // Column widths are measured on the largest count of each unit: a larger count never gets
    // a smaller unit, nor a shorter text in the same unit.
    if (bytes != UINT64_MAX) {
        const std::size_t unit = tarvok::size_unit(bytes);
        const std::size_t next_unit = tarvok::size_unit(bytes + 1);
        check(unit <= next_unit, "larger counts never get a smaller unit",
              tarvok::format_size(bytes));
        check(unit != next_unit ||
                  tarvok::format_size(bytes).size() <= tarvok::format_size(bytes + 1).size(),
              "nor a shorter text in one unit", tarvok::format_size(bytes));
    }
    return 0;
}
