#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvok {

inline constexpr std::array<std::string_view, 5> SIZE_UNITS = {"B", "KB", "MB", "GB", "TB"};

// A byte count as the text every view shows: "{} B" below 1024, otherwise two decimals of the
// largest unit up to TB.
std::string format_size(std::uint64_t bytes);

}  // namespace tarvok
