#include "volume/table_scan.hpp"

#include <optional>

#include "ntfs/file_record.hpp"
#include "system/os_error.hpp"
#include "volume/table_reader.hpp"
#include "volume/table_records.hpp"
#include "volume/table_tree.hpp"

namespace tarvok {
namespace {

// Shows what is known so far; the path only when it changed, as it costs a lock and a copy.
void publish(const TableRecords& records, std::string_view root_path, ScanProgress& progress,
             std::optional<std::uint32_t>& shown) {
    progress.files_scanned.store(records.files_inside(), std::memory_order_relaxed);
    const std::optional<std::uint32_t> latest = records.latest_directory();
    if (!latest || latest == shown) return;
    shown = latest;
    std::string path = records.path_inside(*latest, root_path);
    const std::lock_guard lock(progress.current_path_mutex);
    progress.current_path = std::move(path);
}

}  // namespace

Expected<ScanResult, std::string> scan_file_table(ntfs::ByteSource& volume,
                                                  const ntfs::TableLayout& layout,
                                                  const TableFolder& folder,
                                                  std::string_view root_path,
                                                  ScanProgress& progress) {
    TableRecords records(layout.record_count, folder.record);
    {
        TableReader reader(volume, layout);
        const std::size_t record_size = layout.geometry.bytes_per_record;
        std::optional<std::uint32_t> shown;
        ntfs::FileRecord record;
        while (true) {
            Expected<TableReader::Chunk, int> chunk = reader.next();
            if (!chunk)
                return "the file table could not be read: " + os_error_message(chunk.error());
            const TableReader::Chunk& read = chunk.value();
            if (read.record_count == 0) break;
            for (std::size_t i = 0; i < read.record_count; ++i) {
                const std::span<std::uint8_t> bytes =
                    read.bytes.subspan(i * record_size, record_size);
                // A record torn, malformed or free is no entry: it is passed over, and whatever
                // names it as a directory is left out when the tree is made.
                if (ntfs::read_file_record(bytes, record) == ntfs::RecordStatus::InUse)
                    records.take(read.first_record + i, record);
            }
            publish(records, root_path, progress, shown);
        }
    }
    return build_table_tree(records, folder.path, root_path, progress);
}

}  // namespace tarvok
