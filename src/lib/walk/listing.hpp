#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvok {

enum class EntryKind : std::uint8_t {
    NeedsStat,  // a non-directory whose length is still to be read
    Unknown,    // the file system gave no type: one metadata call decides
    Dir,
    File,
    Failed,  // reading the metadata failed
};

// One entry of a listing, 24 bytes: a wide directory holds hundreds of thousands.
struct DirEntry {
    // Which of these holds depends on the kind.
    union {
        std::uint64_t length = 0;  // File; NeedsStat where the listing gives no length
        std::uint64_t error;       // Failed: the system's error number
        std::uint64_t slot;        // Dir and Unknown: its place in the job's subdirectories
    };
    std::uint64_t prefix = 0;  // the name's first 8 bytes as a number that orders as they do
    std::uint32_t name_offset = 0;
    std::uint16_t name_length = 0;  // names are at most a few hundred bytes on any system
    EntryKind kind = EntryKind::NeedsStat;
};

// The names and entries of one directory, as its system lists them, hidden ones left out.
struct Listing {
    std::string names;  // raw names (base/raw_name.hpp), each followed by a NUL
    std::vector<DirEntry> entries;
    int read_error = 0;        // error number of a failed open or read of the directory
    bool lossy_names = false;  // some name is not valid UTF-8, so two may read the same
    // A listing of files alone, with plain names, is left unsorted until its lengths are read
    // and is then ordered once, by size (order_by_size), as the tree keeps it. Whoever takes
    // its entries one by one orders it by name first (order_by_name).
    bool by_size = false;
    std::uint32_t last_by_name = 0;  // with `by_size`: the entry that comes last by name

    [[nodiscard]] std::string_view entry_name(const DirEntry& e) const {
        return {names.data() + e.name_offset, e.name_length};
    }
    // The name of the entry that comes last in name order, as the walk meets them.
    [[nodiscard]] std::string_view last_name() const {
        return entry_name(by_size ? entries[last_by_name] : entries.back());
    }
    // Room for `count` more entries whose names take `name_bytes` bytes.
    void reserve(std::size_t count, std::size_t name_bytes);
    // Adds an entry the system listed, unless it is hidden. The byte after `entry_name` is its
    // NUL, as the systems and std::string give names.
    void add(std::string_view entry_name, EntryKind kind, std::uint64_t length = 0);
};

// Once every name is in: notes whether some name is not valid UTF-8 and, unless the listing can
// wait to be ordered by size, sorts it by name, byte-wise. Returns how many entries may be
// directories (Dir or Unknown), numbered by their `slot` in that order.
std::size_t settle_listing(Listing& listing);

// Orders a listing left for its sizes, once they are read and no entry failed: largest first,
// equal sizes by name, the order of its directory in the tree.
void order_by_size(Listing& listing);
// Puts a listing left for its sizes back in name order; returns as settle_listing does.
std::size_t order_by_name(Listing& listing);

}  // namespace tarvok
