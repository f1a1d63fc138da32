// The file table's record reader, on records as a live or damaged volume may hold them. The
// input is a small table: record i is input bytes [1024 i, 1024 (i + 1)), the last one padded
// with zeros, so that record 5 is the root. A record whose header byte 0x2A is even is sealed
// first, as a disk write would: the last bytes of its blocks go to its update sequence array and
// the update sequence number takes their place, so that most inputs reach the attributes
// rather than stop at a torn block; an odd one is read as it comes. Each record is read, its
// attributes, runs and attribute lists checked to lie inside it; every record in use is taken, and
// the tree of the root made from them must hold together: each directory its entries' sum, each
// entry counted.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "check.hpp"
#include "ntfs/attribute_list.hpp"
#include "ntfs/cluster_runs.hpp"
#include "ntfs/file_record.hpp"
#include "volume/table_records.hpp"
#include "volume/table_tree.hpp"

namespace {

using tarvok::fuzz::check;
constexpr std::size_t RECORD = 1024;
constexpr std::size_t MOST_RECORDS = 64;

void seal(std::span<std::uint8_t> record) {
    const std::size_t offset = record[4] | (record[5] << 8);
    if (record[0x2A] % 2 != 0 || offset + 2 * (RECORD / 512 + 1) > 510) return;
    std::uint8_t* array = record.data() + offset;
    for (std::size_t block = 0; block < RECORD / 512; ++block) {
        std::uint8_t* last = record.data() + (block + 1) * 512 - 2;
        std::memcpy(array + 2 * (block + 1), last, 2);
        std::memcpy(last, array, 2);
    }
}

bool inside(std::span<const std::uint8_t> part, std::span<const std::uint8_t> whole) {
    return part.empty() || (part.data() >= whole.data() &&
                            part.data() + part.size() <= whole.data() + whole.size());
}

// Reads what a record in use holds as the table's locator would, checking each piece.
void check_attributes(std::span<const std::uint8_t> record, std::string_view input) {
    tarvok::ntfs::AttributeCursor cursor(record);
    tarvok::ntfs::Attribute attribute;
    std::size_t count = 0;
    while (cursor.next(attribute)) {
        check(++count <= RECORD / 0x18, "attributes are at least 24 bytes each", input);
        check(inside(attribute.all, record) && inside(attribute.value, attribute.all),
              "an attribute lies inside its record", input);
        if (!attribute.resident) {
            const auto header = tarvok::ntfs::read_non_resident(attribute);
            const auto runs = tarvok::ntfs::decode_runs(attribute);
            if (runs) {
                check(header.has_value(), "runs come with their header", input);
                std::uint64_t vcn = header->lowest_vcn;
                for (const tarvok::ntfs::ClusterRun& run : *runs) {
                    check(run.vcn == vcn && run.length > 0, "runs follow one another", input);
                    check(run.sparse || run.lcn + run.length >= run.lcn, "a run ends", input);
                    vcn += run.length;
                }
                check(vcn == header->highest_vcn + 1, "runs cover the extent", input);
            }
        } else if (attribute.type == tarvok::ntfs::AttributeType::AttributeList) {
            const auto entries = tarvok::ntfs::read_attribute_list(attribute.value);
            check(!entries || entries->size() <= attribute.value.size() / 0x1A,
                  "list entries are at least 26 bytes each", input);
        }
    }
}

std::uint64_t check_tree(const tarvok::FileNode& node, std::string_view input) {
    std::uint64_t files = 0;
    std::uint64_t total = 0;
    for (const tarvok::FileNode& child : node.children) {
        files += child.is_dir ? check_tree(child, input) : 1;
        total = tarvok::saturating_add(total, child.size);
    }
    check(!node.is_dir || node.size == total, "a directory is the sum of its entries", input);
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input = tarvok::fuzz::as_text(data, size);
    const std::size_t count = std::min((size + RECORD - 1) / RECORD, MOST_RECORDS);
    std::vector<std::uint8_t> table(count * RECORD, 0);
    std::memcpy(table.data(), data, std::min(size, table.size()));
    tarvok::TableRecords records(count, tarvok::ntfs::ROOT_RECORD);
    tarvok::ntfs::FileRecord record;
    for (std::size_t n = 0; n < count; ++n) {
        const std::span<std::uint8_t> bytes(table.data() + n * RECORD, RECORD);
        seal(bytes);
        if (tarvok::ntfs::read_file_record(bytes, record) != tarvok::ntfs::RecordStatus::InUse)
            continue;
        check(record.name_count <= tarvok::ntfs::FileRecord::MAX_NAMES, "names fit", input);
        for (std::size_t i = 0; i < record.name_count; ++i) {
            const tarvok::ntfs::RecordName& name = record.names[i];
            check(name.length > 0 && inside({name.utf16, 2 * name.length}, bytes),
                  "a name lies inside its record", input);
        }
        check_attributes(bytes, input);
        records.take(n, record);
    }
    tarvok::ScanProgress progress;
    const std::uint64_t seen = records.files_inside();
    const auto tree = tarvok::build_table_tree(records, {}, "C:\\", progress);
    if (tree) {
        const std::uint64_t files = check_tree(tree.value().root, input);
        check(files == progress.files_scanned.load(), "every entry is counted", input);
        check(seen <= files, "progress never counts more than the tree holds", input);
    }
    return 0;
}
