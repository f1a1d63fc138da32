#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.hpp"
#include "ntfs/table_location.hpp"
#include "walk/scan.hpp"

namespace tarvok {

// The scanned folder as the volume knows it.
struct TableFolder {
    std::uint64_t record = 0;       // its record in the file table
    std::vector<std::string> path;  // its names from the volume's root; none for the root
};

// Scans `folder` by reading the whole file table `layout` locates on `volume`, start to end,
// instead of walking directories: the tree the walk would give for `root_path` (table_tree.hpp),
// the count and the path of the latest directory inside the folder in `progress` as records are
// taken. Why not, when the table cannot be read whole or the folder is not where it should be;
// `progress` may then hold counts of its own, for the caller to clear.
//
// Runs on the calling thread, with a thread of its own reading the table ahead (TableReader).
Expected<ScanResult, std::string> scan_file_table(ntfs::ByteSource& volume,
                                                  const ntfs::TableLayout& layout,
                                                  const TableFolder& folder,
                                                  std::string_view root_path,
                                                  ScanProgress& progress);

}  // namespace tarvok
