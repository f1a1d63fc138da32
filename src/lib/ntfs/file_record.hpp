#pragma once

// One record of an NTFS volume's file table, as it lies on disk:
//
//     [ header | update sequence array | attribute | attribute | ... | end marker ]
//
// Every record is written in 512-byte blocks, each ending in the record's update sequence
// number, whose real last two bytes wait in the array: a block that does not end in that number
// was not written with the others (a torn write, or a record changing while it was read). An
// attribute is a header with its type and length, then its value inside the record (resident)
// or the clusters its runs name elsewhere on the volume (non-resident). A file whose attributes
// outgrow its record continues in extension records, which name it as their base; its list of
// where each attribute lies is then an attribute of its own.
//
// Everything here reads bytes and nothing else: a record is input like any other, checked before
// each read, never trusted to point inside itself.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tarvok::ntfs {

inline constexpr std::uint64_t TABLE_RECORD = 0;  // the file table's own record ($MFT)
inline constexpr std::uint64_t ROOT_RECORD = 5;   // the volume's root directory
// Records below this one are the volume's own files ($MFT, $Bitmap, $Extend...), which Windows
// leaves out of every listing; the root is the one exception.
inline constexpr std::uint64_t FIRST_USER_RECORD = 16;

enum class AttributeType : std::uint32_t {
    StandardInformation = 0x10,
    AttributeList = 0x20,
    FileName = 0x30,
    Data = 0x80,
    ReparsePoint = 0xC0,
    End = 0xFFFFFFFF,
};

// Which names a $FILE_NAME belongs to: a file has one long name (POSIX, Win32, or both Win32 and
// DOS at once) per link, and may have a DOS 8.3 alias of that name beside it.
enum class NameSpace : std::uint8_t { Posix = 0, Win32 = 1, Dos = 2, Win32AndDos = 3 };

// Puts back the last two bytes of each 512-byte block of `record` from its update sequence
// array, in place. False when a block does not end in the record's update sequence number or the
// array does not fit the record: the record is torn and nothing in it can be trusted.
bool apply_fixups(std::span<std::uint8_t> record);

// One attribute of a record whose fixups are applied.
struct Attribute {
    AttributeType type;
    bool resident;
    std::size_t name_length;              // in UTF-16 units; 0: the unnamed attribute
    std::span<const std::uint8_t> all;    // header and what follows, as long as the header says
    std::span<const std::uint8_t> value;  // resident: the value; else empty
};

// Goes through a record's attributes in order, checking each header against the record.
class AttributeCursor {
public:
    // `record`: fixups applied, its header checked (read_file_record).
    explicit AttributeCursor(std::span<const std::uint8_t> record);

    // The next attribute; false at the end marker, or when an attribute does not fit the record
    // (then malformed() says so).
    bool next(Attribute& out);
    [[nodiscard]] bool malformed() const { return malformed_; }

private:
    std::span<const std::uint8_t> record_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;  // the record's bytes in use
    bool malformed_ = false;
};

// One $FILE_NAME: a link of the file into a directory, or an alias.
struct RecordName {
    std::uint64_t parent = 0;  // reference to the directory that holds the name
    NameSpace name_space = NameSpace::Posix;
    const std::uint8_t* utf16 = nullptr;  // little-endian units, inside the record
    std::size_t length = 0;               // in UTF-16 units, at least 1
};

// What the scan takes from one record.
struct FileRecord {
    // At most this many names: the smallest $FILE_NAME takes 92 bytes, a record 4096 at most.
    static constexpr std::size_t MAX_NAMES = 48;

    std::uint16_t sequence = 0;
    bool is_directory = false;
    std::uint64_t base = 0;  // reference to the base record of an extension record, else 0
    bool has_attribute_list = false;
    // The unnamed data stream's length, where its first extent (from VCN 0) is in this record.
    bool has_data = false;
    std::uint64_t data_size = 0;
    // A reparse point, and its tag where the record shows it (0 where it does not).
    bool is_reparse_point = false;
    std::uint32_t reparse_tag = 0;
    std::size_t name_count = 0;
    std::array<RecordName, MAX_NAMES> names;
};

enum class RecordStatus {
    InUse,      // `out` holds what the record says
    Unused,     // free, never written, or not a file record at all
    Torn,       // its blocks were not written together
    Malformed,  // its header or an attribute does not fit the record
};

// Applies `bytes`' fixups in place and reads what the scan needs from a record in use. `out`
// points into `bytes`, which must outlive what it holds.
RecordStatus read_file_record(std::span<std::uint8_t> bytes, FileRecord& out);

}  // namespace tarvok::ntfs
