#pragma once

#include <cstdint>
#include <string_view>

#include "base/expected.hpp"
#include "walk/scan.hpp"
#include "walk/scan_progress.hpp"

namespace tarvok {

// The scan the program runs on a folder. On Windows, where the folder lies on a local NTFS
// volume whose device this process may read (an administrator's can), the tree comes from the
// volume's file table, read start to end (table_scan.hpp), when that costs less than walking
// the folder: always for a volume's root; below it, when the folder holds more entries than
// the table holds records over RECORDS_PER_WALKED_ENTRY, as a count of its entries that stops
// there finds out. Anywhere else, and whenever the table fails before the tree is complete, the
// walk (walk/scan.hpp) scans it, from a progress record cleared again, and nothing is lost.
enum class FileTableUse : std::uint8_t {
    WhenItPays,
    Always,  // the table, or a failure saying why not: for tests and benchmarks
    Never,
};

enum class ScanMethod : std::uint8_t { Walk, FileTable };

// Reading this many records of a file table, one after another, costs about as much as walking
// one entry of a folder, which takes a directory's listing in turn and, on a disk not read
// lately, a seek for each directory: a record is 1 KiB read at the disk's full speed.
inline constexpr std::uint64_t RECORDS_PER_WALKED_ENTRY = 8;

struct FolderScanOptions {
    unsigned threads = 0;  // the walk's, as ScanOptions has them
    WaitLimits waits;      // the walk's
    FileTableUse file_table = FileTableUse::WhenItPays;
};

struct FolderScan {
    Expected<ScanResult, ScanError> result;
    ScanMethod method = ScanMethod::Walk;
};

// Scans `root_path` on the calling thread, with the walk's threads or the table's reader.
FolderScan scan_folder(std::string_view root_path, ScanProgress& progress,
                       const FolderScanOptions& options = {});

}  // namespace tarvok
