/*
 * Turns the first sector of a volume into its geometry, or into a message saying why it cannot.
 * The signatures are tested first, then the coded cluster and record sizes are decoded, and the
 * result has to pass is_known_layout before it is returned. That check stands alone, so it can
 * also judge a geometry that did not come from a boot sector.
 */
#include "ntfs/boot_sector.hpp"

#include <bit>
#include <cstring>

#include "ntfs/le_bytes.hpp"

namespace tarvok::ntfs {
namespace {

constexpr std::size_t BOOT_SECTOR_BYTES = 512;
constexpr char OEM_ID[] = "NTFS    ";
constexpr std::uint32_t MAX_CLUSTER_BYTES = 2u << 20;

bool power_of_two_within(std::uint64_t value, std::uint64_t low, std::uint64_t high) {
    return value >= low && value <= high && std::has_single_bit(value);
}

// Sectors per cluster: a count up to 128, or from 0xF4 on a negative power of two (clusters
// above 64 KiB, as newer systems format them).
std::uint64_t sectors_per_cluster(std::uint8_t code) {
    // 0xF4 gives 1 << 12 = 4096 sectors and 0xF8 gives 1 << 8 = 256. The codes in between give 0,
    // which read_boot_sector rejects.
    if (code <= 0x80) return code;
    if (code >= 0xF4) return std::uint64_t{1} << (256 - code);
    return 0;
}

// Clusters per record when positive; else the record is 2 to the minus that many bytes.
std::uint64_t record_bytes(std::int8_t code, std::uint64_t cluster_bytes) {
    if (code > 0) return static_cast<std::uint64_t>(code) * cluster_bytes;
    // The byte 0xF6 is -10 when signed, so a record has 1 << 10 = 1024 bytes, whatever the cluster
    // size.
    if (code < 0 && code >= -31) return std::uint64_t{1} << -code;
    return 0;
}

}  // namespace

bool is_known_layout(const VolumeGeometry& geometry) {
    // The order matters: the cluster size is known to be non-zero before the last line divides by
    // it.
    return power_of_two_within(geometry.bytes_per_sector, 512, 4096) &&
           power_of_two_within(geometry.bytes_per_cluster, geometry.bytes_per_sector,
                               MAX_CLUSTER_BYTES) &&
           power_of_two_within(geometry.bytes_per_record, 1024, 4096) &&
           geometry.table_cluster < geometry.total_clusters &&
           geometry.total_clusters <= UINT64_MAX / geometry.bytes_per_cluster;  // bytes countable
}

Expected<VolumeGeometry, std::string> read_boot_sector(std::span<const std::uint8_t> sector) {
    if (sector.size() < BOOT_SECTOR_BYTES) return std::string("the boot sector is cut short");
    const std::uint8_t* s = sector.data();
    // Eight bytes are compared, leaving out the terminating zero of OEM_ID.
    if (std::memcmp(s + 3, OEM_ID, 8) != 0) return std::string("not an NTFS volume");
    if (s[510] != 0x55 || s[511] != 0xAA) return std::string("the boot sector has no signature");
    VolumeGeometry geometry;
    geometry.bytes_per_sector = load_u16(s + 0x0B);
    const std::uint64_t per_cluster = sectors_per_cluster(s[0x0D]);
    const std::uint64_t cluster_bytes = per_cluster * geometry.bytes_per_sector;
    const std::uint64_t record = record_bytes(static_cast<std::int8_t>(s[0x40]), cluster_bytes);
    // This has to come before the narrowing to 32 bits and the division by per_cluster below. A
    // sector or record size of 0 gets through here and is caught by is_known_layout.
    if (per_cluster == 0 || cluster_bytes > MAX_CLUSTER_BYTES || record > 4096) {
        return std::string("an NTFS layout this reader does not know");
    }
    geometry.bytes_per_cluster = static_cast<std::uint32_t>(cluster_bytes);
    geometry.bytes_per_record = static_cast<std::uint32_t>(record);
    // The volume's size is stored in sectors; a remainder too small for a whole cluster is
    // dropped.
    geometry.total_clusters = load_u64(s + 0x28) / per_cluster;
    geometry.table_cluster = load_u64(s + 0x30);
    if (!is_known_layout(geometry)) return std::string("an NTFS layout this reader does not know");
    return geometry;
}

}  // namespace tarvok::ntfs
