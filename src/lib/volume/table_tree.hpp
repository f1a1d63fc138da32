#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/expected.hpp"
#include "volume/table_records.hpp"
#include "walk/scan.hpp"

namespace tarvok {

// The tree of the folder `records` were taken for, once every record of the table is in, as the
// walk would give it for the path `root_path`: the same names, kinds, sizes, order and paths,
// the walk's last entry as the scan's current path, the files counted in `progress`.
//
// Only what holds together goes in: a name whose directory is not a directory in use with the
// sequence number the name refers to, the volume's own files, hidden names, a name of a record
// in its own list, and a directory met a second time (through another name, or a loop of
// parents) are left out, so every directory's size is the sum of its entries.
//
// `folder_path`: the folder's names from the volume's root, which its record's chain of
// parents must match, so that a record taken from the wrong volume, or a folder moved since it
// was found, is never scanned in its place. Why not, when it does not.
//
// Fails when a name in the tree holds an unpaired UTF-16 surrogate, which only the walk keeps
// as the system gave it: the scan walks the folder instead.
Expected<ScanResult, std::string> build_table_tree(TableRecords& records,
                                                   std::span<const std::string> folder_path,
                                                   std::string_view root_path,
                                                   ScanProgress& progress);

}  // namespace tarvok
