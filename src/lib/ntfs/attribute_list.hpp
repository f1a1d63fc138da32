#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ntfs/file_record.hpp"

namespace tarvok::ntfs {

// One entry of an $ATTRIBUTE_LIST: an extent of one of the file's attributes, and the record
// that holds it.
struct AttributeListEntry {
    AttributeType type = AttributeType::End;
    std::size_t name_length = 0;  // in UTF-16 units; 0: the unnamed attribute
    std::uint64_t lowest_vcn = 0;
    std::uint64_t record = 0;  // reference to the record holding the extent
};

// The entries of an attribute list's value, or nothing when an entry does not fit it.
std::optional<std::vector<AttributeListEntry>> read_attribute_list(
    std::span<const std::uint8_t> value);

}  // namespace tarvok::ntfs
