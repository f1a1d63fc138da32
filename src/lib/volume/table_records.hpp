#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ntfs/file_record.hpp"

namespace tarvok {

// What a scan keeps of each record of a volume's file table while it reads the table, in any
// order, for the tree of one folder to be made once every record is in (table_tree.hpp), and
// what is already known of that folder on the way, for progress.
//
// Only long names are kept (POSIX, Win32): a DOS 8.3 alias names the same entry again. Names are
// made UTF-8 as they are taken, an unpaired surrogate becoming U+FFFD; such names are noted, as
// the tree cannot be made from them (table_tree.hpp). Nothing taken is trusted
// to point anywhere: a reference is checked against its record's sequence number when the tree
// is made, and a record's number against the table's size as it is taken.
//
// Progress: a directory is known to be inside the folder once its parent is known to be, as
// records come; a directory met before its parent stays unknown until the end. files_inside()
// counts the entries other than directories met in directories known to be inside, so it never
// exceeds the count of the finished tree and only grows.
class TableRecords {
public:
    static constexpr std::uint32_t NONE = UINT32_MAX;

    // What one record says, indexed by its number.
    struct Record {
        std::uint64_t size = 0;  // the unnamed data stream's length; for a walked directory
                                 // of the tree, the sum of its entries once measured
        std::uint32_t first_link = NONE;  // the record's first long name, in `links`
        std::uint16_t sequence = 0;
        std::uint8_t flags = 0;
        std::uint8_t place = 0;  // Place, for directories
    };
    enum Flag : std::uint8_t {
        TAKEN = 1,
        DIRECTORY = 2,
        WALKED = 4,  // a directory the walk would enter: not a link, nor a junction
        HAS_DATA = 8,
        HAS_LIST = 16,  // some attributes may lie in extension records
        REPARSE = 32,
    };
    enum Place : std::uint8_t { UNKNOWN = 0, INSIDE, OUTSIDE };

    // One long name: the record `child` listed in the directory `parent`.
    struct Link {
        std::uint32_t child = 0;
        std::uint32_t parent = 0;
        std::uint32_t name_offset = 0;  // in `names`
        std::uint16_t name_length = 0;  // bytes
        std::uint16_t parent_sequence = 0;
    };
    // What an extension record adds to its base record, once the base is known to be the one
    // the extension names (its sequence number).
    struct Extension {
        std::uint32_t base = 0;
        std::uint16_t base_sequence = 0;
        bool has_data = false;
        bool is_reparse_point = false;
        std::uint32_t reparse_tag = 0;
        std::uint64_t data_size = 0;
        std::uint32_t first_link = 0;  // its names: links [first_link, end_link)
        std::uint32_t end_link = 0;
    };

    // `record_count` records, of which `folder` is the scanned folder's.
    TableRecords(std::uint64_t record_count, std::uint64_t folder);

    // Takes record `number`, in use, as read_file_record read it. Each record is taken once.
    void take(std::uint64_t number, const ntfs::FileRecord& record);

    [[nodiscard]] std::uint64_t files_inside() const { return files_inside_; }
    // The directory inside the folder met last, if any.
    [[nodiscard]] std::optional<std::uint32_t> latest_directory() const;
    // The path of a directory known to be inside the folder, below `root_path`.
    [[nodiscard]] std::string path_inside(std::uint32_t directory,
                                          std::string_view root_path) const;

    [[nodiscard]] std::string_view name(const Link& link) const {
        return {names.data() + link.name_offset, link.name_length};
    }

    std::uint32_t folder;
    std::vector<Record> records;
    std::vector<Link> links;
    std::string names;
    std::vector<Extension> extensions;
    // The links whose name held an unpaired UTF-16 surrogate, in ascending order.
    std::vector<std::uint32_t> unpaired_links;

private:
    // Adds the record's long names as links of `child`; returns the first, or NONE.
    std::uint32_t add_names(std::uint32_t child, const ntfs::FileRecord& record);
    void classify(std::uint32_t number, std::uint32_t first, std::uint32_t end);

    std::uint64_t files_inside_ = 0;
    std::uint32_t latest_directory_ = NONE;
};

// Whether the walk leaves out an entry of this name, with all below it.
[[nodiscard]] inline bool is_hidden_name(std::string_view name) {
    return !name.empty() && name.front() == '.';
}

}  // namespace tarvok
