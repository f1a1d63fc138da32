#pragma once

#include <cstdint>
#include <optional>

namespace tarvok {

// How many bytes this process has had read from its disks so far, counted as each read is sent
// to the disk; nothing where the system does not tell (Windows counts no such thing apart from
// the reads a program asks for). Linux reads it from a file of the system's, which takes a few
// calls: for now and then, not for every run of calls.
[[nodiscard]] std::optional<std::uint64_t> bytes_read_from_disks();

}  // namespace tarvok
