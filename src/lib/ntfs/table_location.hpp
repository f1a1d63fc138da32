#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/expected.hpp"
#include "ntfs/boot_sector.hpp"

namespace tarvok::ntfs {

// The bytes of a volume, from whatever holds them: the system's device, an image in a test.
class ByteSource {
public:
    ByteSource() = default;
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;
    virtual ~ByteSource() = default;

    // Reads bytes [offset, offset + into.size()) of the volume, both multiples of its sector
    // size. Returns 0, or the system's error number (a read cut short is an error too). Called
    // from one thread at a time.
    virtual int read(std::uint64_t offset, std::span<std::uint8_t> into) = 0;
};

// A stretch of the volume's bytes.
struct ByteExtent {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

// Where a volume's file table lies.
struct TableLayout {
    VolumeGeometry geometry;
    // Records written so far: the table's initialized length over the record size.
    std::uint64_t record_count = 0;
    // The table's bytes in table order, whole clusters, covering at least record_count records:
    // a record may begin in one extent and end in the next.
    std::vector<ByteExtent> extents;
    // How many records besides the table's own hold extents of it (through its attribute list).
    std::size_t extension_records = 0;
};

// Finds the file table of the NTFS volume `volume` holds: the geometry (from `known`, where the
// system told it, else from the boot sector), the table's own record, and from it and the
// records its attribute list names, every extent of the table. Why not, when anything on the
// way is not as an NTFS volume has it.
Expected<TableLayout, std::string> locate_table(ByteSource& volume,
                                                const std::optional<VolumeGeometry>& known);

}  // namespace tarvok::ntfs
