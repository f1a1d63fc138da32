#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tarvok::ntfs {

// NTFS keeps every number little-endian, and not always on its natural alignment: read through
// a copy, which compilers turn into one plain load on the little-endian machines Windows runs on.
static_assert(std::endian::native == std::endian::little, "the loads below assume little-endian");

template <class T>
[[nodiscard]] inline T load(const std::uint8_t* at) noexcept {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

[[nodiscard]] inline std::uint16_t load_u16(const std::uint8_t* at) noexcept {
    return load<std::uint16_t>(at);
}
[[nodiscard]] inline std::uint32_t load_u32(const std::uint8_t* at) noexcept {
    return load<std::uint32_t>(at);
}
[[nodiscard]] inline std::uint64_t load_u64(const std::uint8_t* at) noexcept {
    return load<std::uint64_t>(at);
}

// A reference to a record of the file table: its number in the low 48 bits, and in the high 16
// the sequence number the record had when the reference was made, which tells a reference to
// a record since freed and reused from one still valid.
[[nodiscard]] constexpr std::uint64_t record_number(std::uint64_t reference) noexcept {
    return reference & 0xFFFF'FFFF'FFFFull;
}
[[nodiscard]] constexpr std::uint16_t record_sequence(std::uint64_t reference) noexcept {
    return static_cast<std::uint16_t>(reference >> 48);
}

}  // namespace tarvok::ntfs
