#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvok {

inline constexpr std::array<std::string_view, 5> SIZE_UNITS = {"B", "KB", "MB", "GB", "TB"};

// Index into SIZE_UNITS of the unit format_size shows `bytes` in. Larger counts never get a
// smaller unit, and within one unit never a shorter text.
std::size_t size_unit(std::uint64_t bytes);

// A byte count as the text every view shows: "{} B" below 1024, otherwise two decimals of the
// largest unit up to TB.
std::string format_size(std::uint64_t bytes);

}  // namespace tarvok
