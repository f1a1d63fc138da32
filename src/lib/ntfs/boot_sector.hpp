#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/expected.hpp"

namespace tarvok::ntfs {

// What reading a volume's file table needs to know of the volume: from its boot sector, or from
// the system where it tells (the same numbers).
struct VolumeGeometry {
    std::uint32_t bytes_per_sector = 0;
    std::uint32_t bytes_per_cluster = 0;
    std::uint32_t bytes_per_record = 0;  // one record of the file table
    std::uint64_t total_clusters = 0;
    std::uint64_t table_cluster = 0;  // where the table's own first record is
};

// Whether the numbers describe a layout this reader knows: sectors of 512 to 4096 bytes,
// clusters of up to 2 MiB, records of 1024 to 4096 bytes, the table inside the volume.
[[nodiscard]] bool is_known_layout(const VolumeGeometry& geometry);

// The geometry of an NTFS volume from its first sector (at least 512 bytes), or why it is not
// one this reader can read.
Expected<VolumeGeometry, std::string> read_boot_sector(std::span<const std::uint8_t> sector);

}  // namespace tarvok::ntfs
