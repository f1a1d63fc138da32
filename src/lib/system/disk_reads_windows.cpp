/*
 * Gives the empty answer at once, without asking the system anything.
 */
#include "system/disk_reads.hpp"

namespace tarvok {

std::optional<std::uint64_t> bytes_read_from_disks() {
    return std::nullopt;
}

}  // namespace tarvok
