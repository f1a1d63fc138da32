/*
 * Steps through the packed entries of an attribute list by each one's own length and copies out
 * the fixed fields, giving up on the whole list at the first entry that does not fit. An empty
 * value is an empty list, not a failure.
 */
#include "ntfs/attribute_list.hpp"

#include "ntfs/le_bytes.hpp"

namespace tarvok::ntfs {
namespace {

constexpr std::size_t ENTRY_FIXED = 0x1A;  // an entry's fields before its name

}  // namespace

std::optional<std::vector<AttributeListEntry>> read_attribute_list(
    std::span<const std::uint8_t> value) {
    std::vector<AttributeListEntry> entries;
    std::size_t at = 0;
    while (at < value.size()) {
        const std::size_t room = value.size() - at;
        if (room < ENTRY_FIXED) return std::nullopt;
        const std::uint8_t* e = value.data() + at;
        const std::size_t length = load_u16(e + 4);
        const std::size_t name_length = e[6];
        const std::size_t name_offset = e[7];
        // The lower limit also keeps the loop moving, as a length of 0 would never advance `at`.
        // The name's offset is in bytes but its length in two-byte units.
        if (length < ENTRY_FIXED || length > room ||
            (name_length != 0 && name_offset + 2 * name_length > length)) {
            return std::nullopt;
        }
        entries.push_back({static_cast<AttributeType>(load_u32(e)), name_length, load_u64(e + 8),
                           load_u64(e + 0x10)});
        at += length;
    }
    return entries;
}

}  // namespace tarvok::ntfs
