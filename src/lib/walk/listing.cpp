#include "walk/listing.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/utf8.hpp"

namespace tarvok {
namespace {

// A raw name that is not valid text is never hidden, whatever it begins with.
bool is_hidden(std::string_view name) {
    return name.front() == '.' && is_valid_utf8(name);
}

// The first 8 bytes of `name`, zero-padded, read most significant first: comparing two of
// these compares the names' first 8 bytes as unsigned bytes, and a name can hold no zero byte.
std::uint64_t prefix_of(std::string_view name) {
    std::uint64_t prefix = 0;
    if (name.size() >= sizeof prefix) {
        std::memcpy(&prefix, name.data(), sizeof prefix);
    } else {
        std::memcpy(&prefix, name.data(), name.size());
    }
    if constexpr (std::endian::native == std::endian::little) prefix = __builtin_bswap64(prefix);
    return prefix;
}

// Byte-wise name order, mostly decided by the prefixes without touching the names.
bool name_before(const Listing& listing, const DirEntry& a, const DirEntry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return listing.entry_name(a) < listing.entry_name(b);  // char_traits compares unsigned
}

std::size_t sort_and_number(Listing& listing) {
    std::sort(
        listing.entries.begin(), listing.entries.end(),
        [&listing](const DirEntry& a, const DirEntry& b) { return name_before(listing, a, b); });
    std::uint64_t slots = 0;
    for (DirEntry& entry : listing.entries) {
        if (entry.kind == EntryKind::Dir || entry.kind == EntryKind::Unknown) entry.slot = slots++;
    }
    return static_cast<std::size_t>(slots);
}

// Sorting such a listing by name would be undone by the sort by size that follows.
bool can_order_by_size(const Listing& listing) {
    if (listing.lossy_names || listing.read_error != 0) return false;
    return std::none_of(listing.entries.begin(), listing.entries.end(), [](const DirEntry& e) {
        return e.kind == EntryKind::Dir || e.kind == EntryKind::Unknown;
    });
}

}  // namespace

// At least doubling, so that a directory read in many buffers is still copied a bounded number
// of times.
void Listing::reserve(std::size_t count, std::size_t name_bytes) {
    const std::size_t want_entries = entries.size() + count;
    if (want_entries > entries.capacity()) {
        entries.reserve(std::max(want_entries, 2 * entries.capacity()));
    }
    const std::size_t want_names = names.size() + name_bytes + count;
    if (want_names > names.capacity()) names.reserve(std::max(want_names, 2 * names.capacity()));
}

void Listing::add(std::string_view entry_name, EntryKind kind, std::uint64_t length) {
    if (is_hidden(entry_name)) return;
    DirEntry entry;
    entry.prefix = prefix_of(entry_name);
    entry.name_offset = static_cast<std::uint32_t>(names.size());
    entry.name_length = static_cast<std::uint16_t>(entry_name.size());
    entry.kind = kind;
    entry.length = length;
    names.append(entry_name.data(), entry_name.size() + 1);  // with its terminator
    entries.push_back(entry);
}

std::size_t settle_listing(Listing& listing) {
    // One pass over every name at once: the terminators between them are valid on their own,
    // so the whole is valid exactly when each name is.
    listing.lossy_names = !is_valid_utf8(listing.names);
    listing.by_size = can_order_by_size(listing);
    return listing.by_size ? 0 : sort_and_number(listing);
}

void order_by_size(Listing& listing) {
    std::sort(listing.entries.begin(), listing.entries.end(),
              [&listing](const DirEntry& a, const DirEntry& b) {
                  return a.length != b.length ? a.length > b.length : name_before(listing, a, b);
              });
    std::uint32_t last = 0;
    for (std::uint32_t i = 1; i < listing.entries.size(); ++i) {
        if (name_before(listing, listing.entries[last], listing.entries[i])) last = i;
    }
    listing.last_by_name = last;
}

std::size_t order_by_name(Listing& listing) {
    if (!listing.by_size) return 0;
    listing.by_size = false;
    return sort_and_number(listing);
}

}  // namespace tarvok
