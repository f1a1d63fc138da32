/*
 * Checks one record of the file table, repairs its block ends in place and gathers the facts a
 * caller needs from its attributes. read_file_record drives it: signature, fixups, header limits,
 * then a walk with AttributeCursor that hands names and data to take_name and take_data. The
 * cursor bounds each attribute before giving it out, and the helpers rely on that when they read
 * at fixed offsets. The output is complete only when the status is InUse.
 */
#include "ntfs/file_record.hpp"

#include <algorithm>
#include <cstring>

#include "ntfs/le_bytes.hpp"

namespace tarvok::ntfs {
namespace {

constexpr std::size_t BLOCK = 512;        // fixups stride, whatever the sector size
constexpr std::size_t HEADER_END = 0x2A;  // the header's fields read here end before this
constexpr std::uint16_t RECORD_IN_USE = 0x01;
constexpr std::uint16_t RECORD_IS_DIRECTORY = 0x02;
constexpr std::size_t RESIDENT_HEADER = 0x18;
constexpr std::size_t NON_RESIDENT_HEADER = 0x40;
constexpr std::size_t FILE_NAME_FIXED = 0x42;  // a $FILE_NAME's value before its name
constexpr std::uint32_t ATTRIBUTE_REPARSE_POINT = 0x400;

}  // namespace

// The last two bytes of every block hold a check value, and the bytes that belong there wait in an
// array in the header. A second call on the same bytes fails unless the restored bytes happen to
// equal the check value, so a record should go through here once.
bool apply_fixups(std::span<std::uint8_t> record) {
    if (record.size() < BLOCK || record.size() % BLOCK != 0) return false;
    std::uint8_t* r = record.data();
    const std::size_t offset = load_u16(r + 4);
    const std::size_t count = load_u16(r + 6);
    const std::size_t blocks = record.size() / BLOCK;
    // A 1024-byte record has two blocks and so needs a count of 3: the check value and one
    // replacement per block. The array must end by byte 510, or restoring the first block's end
    // would overwrite the array itself.
    if (count != blocks + 1 || offset < HEADER_END || offset % 2 != 0 ||
        offset + 2 * count > BLOCK - 2) {
        return false;
    }
    const std::uint8_t* array = r + offset;
    // All blocks are compared before any is changed, so a record that fails is left as it was.
    for (std::size_t i = 0; i < blocks; ++i) {
        if (std::memcmp(r + (i + 1) * BLOCK - 2, array, 2) != 0) return false;
    }
    for (std::size_t i = 0; i < blocks; ++i) {
        std::memcpy(r + (i + 1) * BLOCK - 2, array + 2 * (i + 1), 2);
    }
    return true;
}

AttributeCursor::AttributeCursor(std::span<const std::uint8_t> record) : record_(record) {
    if (record.size() < 0x1C) return;  // no attributes to read: the first next() says malformed
    // The end is cut to the buffer's size, so a used size that is too large cannot lead the cursor
    // past it.
    at_ = load_u16(record.data() + 0x14);
    end_ = std::min<std::size_t>(load_u32(record.data() + 0x18), record.size());
}

// False means either the end marker or a malformed record, and only malformed() tells them apart.
// The position moves on success alone.
bool AttributeCursor::next(Attribute& out) {
    const std::uint8_t* r = record_.data();
    // The first test keeps `end_ - 4` from wrapping. Four bytes are enough here because the end
    // marker needs no length after it.
    if (end_ < 4 || at_ > end_ - 4) {
        malformed_ = true;  // no end marker
        return false;
    }
    const auto type = static_cast<AttributeType>(load_u32(r + at_));
    if (type == AttributeType::End) return false;
    const std::size_t room = end_ - at_;
    // With less than 8 bytes left the length field itself is out of reach; 0 then fails the next
    // test.
    const std::size_t length = room >= 8 ? load_u32(r + at_ + 4) : 0;
    // The minimum covers the resident header's fields read below and makes sure that the cursor
    // advances.
    if (length < RESIDENT_HEADER || length % 8 != 0 || length > room) {
        malformed_ = true;
        return false;
    }
    const std::uint8_t* a = r + at_;
    const bool resident = a[8] == 0;
    const std::size_t name_length = a[9];
    const std::size_t name_offset = load_u16(a + 0x0A);
    bool fits = name_length == 0 || name_offset + 2 * name_length <= length;
    std::span<const std::uint8_t> value;
    if (resident) {
        const std::size_t value_length = load_u32(a + 0x10);
        const std::size_t value_offset = load_u16(a + 0x14);
        // The offset is compared first so that the subtraction cannot wrap, and no sum of two
        // stored numbers is needed.
        fits = fits && value_offset <= length && value_length <= length - value_offset;
        if (fits) value = {a + value_offset, value_length};
    } else {
        fits = fits && length >= NON_RESIDENT_HEADER;
    }
    if (!fits) {
        malformed_ = true;
        return false;
    }
    out = {type, resident, name_length, {a, length}, value};
    at_ += length;
    return true;
}

namespace {

// Takes a $FILE_NAME's value; false when it does not hold a whole name.
bool take_name(std::span<const std::uint8_t> value, FileRecord& out, std::uint32_t& name_tag) {
    // A name beyond the array's capacity counts as a failure, which makes the whole record
    // Malformed rather than dropping the name.
    if (value.size() < FILE_NAME_FIXED || out.name_count == FileRecord::MAX_NAMES) return false;
    const std::uint8_t* v = value.data();
    const std::size_t length = v[0x40];
    const std::uint8_t name_space = v[0x41];
    if (length == 0 || value.size() < FILE_NAME_FIXED + 2 * length || name_space > 3) return false;
    // A name keeps a copy of the file's attributes and, for a reparse point, of its tag.
    if ((load_u32(v + 0x38) & ATTRIBUTE_REPARSE_POINT) != 0) name_tag = load_u32(v + 0x3C);
    out.names[out.name_count++] = {load_u64(v), static_cast<NameSpace>(name_space),
                                   v + FILE_NAME_FIXED, length};
    return true;
}

// The first unnamed data attribute with a known size wins. An extent from a later VCN leaves
// has_data false, as its header does not carry the sizes. Reading at 0x30 relies on the cursor
// having required a full non-resident header.
void take_data(const Attribute& data, FileRecord& out) {
    if (out.has_data || data.name_length != 0) return;  // a named stream is no part of the size
    if (data.resident) {
        out.has_data = true;
        out.data_size = data.value.size();
    } else if (load_u64(data.all.data() + 0x10) == 0) {  // the extent from VCN 0 has the sizes
        out.has_data = true;
        out.data_size = load_u64(data.all.data() + 0x30);
    }
}

}  // namespace

// Changes `bytes` through the fixups, even when the record then turns out to be unused or
// malformed. `out` is untouched by the early returns, but may be half filled when an attribute is
// malformed.
RecordStatus read_file_record(std::span<std::uint8_t> bytes, FileRecord& out) {
    if (bytes.size() < BLOCK) return RecordStatus::Malformed;
    // The signature goes first, so that a slot never written is reported as Unused instead of
    // failing the fixups as Torn.
    if (std::memcmp(bytes.data(), "FILE", 4) != 0) {
        // "BAAD": a record the system's own check found torn.
        return std::memcmp(bytes.data(), "BAAD", 4) == 0 ? RecordStatus::Torn
                                                         : RecordStatus::Unused;
    }
    if (!apply_fixups(bytes)) return RecordStatus::Torn;
    const std::uint8_t* r = bytes.data();
    const std::uint16_t flags = load_u16(r + 0x16);
    if ((flags & RECORD_IN_USE) == 0) return RecordStatus::Unused;
    const std::size_t first_attribute = load_u16(r + 0x14);
    const std::size_t in_use = load_u32(r + 0x18);
    // Attributes may not overlap the fixup array: if that starts at 0x30 with a count of 3 it ends
    // at 0x36, and the first attribute can start at 0x38 at the earliest, the next multiple of 8.
    const std::size_t array_end = load_u16(r + 4) + 2 * std::size_t{load_u16(r + 6)};
    if (in_use > bytes.size() || first_attribute < array_end || first_attribute % 8 != 0 ||
        first_attribute > in_use) {
        return RecordStatus::Malformed;
    }
    // Field by field: clearing the names' array whole would cost more than reading the record.
    out.has_attribute_list = false;
    out.has_data = false;
    out.data_size = 0;
    out.is_reparse_point = false;
    out.reparse_tag = 0;
    // Entries of `names` from name_count on may still hold an earlier record's names. Any field
    // added to FileRecord needs a reset here if `out` is reused.
    out.name_count = 0;
    out.sequence = load_u16(r + 0x10);
    out.is_directory = (flags & RECORD_IS_DIRECTORY) != 0;
    out.base = load_u64(r + 0x20);
    // Held back until the walk is over, because the record's own reparse data takes precedence
    // over the names' copy.
    std::uint32_t name_tag = 0;
    AttributeCursor cursor(bytes);
    Attribute attribute;
    while (cursor.next(attribute)) {
        switch (attribute.type) {
            case AttributeType::AttributeList:
                out.has_attribute_list = true;
                break;
            case AttributeType::FileName:
                // A non-resident name has an empty value here, so it is refused outright.
                if (!attribute.resident || !take_name(attribute.value, out, name_tag))
                    return RecordStatus::Malformed;
                break;
            case AttributeType::Data:
                take_data(attribute, out);
                break;
            case AttributeType::ReparsePoint:
                out.is_reparse_point = true;
                if (attribute.resident && attribute.value.size() >= 4)
                    out.reparse_tag = load_u32(attribute.value.data());
                break;
            default:
                break;
        }
    }
    // Needed after the loop, which ends the same way for a proper end marker and for a broken
    // attribute.
    if (cursor.malformed()) return RecordStatus::Malformed;
    // Large reparse data lies outside the record; the names' copy of the tag then tells it.
    if (out.is_reparse_point && out.reparse_tag == 0) out.reparse_tag = name_tag;
    return RecordStatus::InUse;
}

}  // namespace tarvok::ntfs
