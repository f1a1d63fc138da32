#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "base/expected.hpp"
#include "tree/file_node.hpp"

namespace tarvok {

inline constexpr std::string_view EXPORT_FILE_NAME = "tarvok-scan-export.csv";

class CsvWriter;

// Where the export of a scan of `path_input` is written: beside the scanned folder.
std::string export_file_path(std::string_view path_input, OsRules rules = NATIVE_OS_RULES);

// Why an export failed: the error, the text that tells the user ("<system message> (os
// error <number>)" for an error of the system), and whether it failed after it had begun to
// overwrite an earlier export in place, which is then incomplete.
struct ExportFailure {
    std::error_code code;
    std::string text;
    bool earlier_export_overwritten = false;
};

// The path of the file written, or why it could not be written.
using ExportOutcome = Expected<std::string, ExportFailure>;

// Writes the whole tree beside the folder `path_input` names, in place of an earlier export
// only once complete (export_file.hpp): a failed export leaves the earlier one as it was, but
// where the export had to be written into the earlier one and failed after its first byte.
ExportOutcome export_csv(const FileNode& export_root, std::string_view path_input);

// The rows of `node` and all its descendants in pre-order, paths rebuilt from names.
std::error_code write_node_rows(CsvWriter& writer, const FileNode& node,
                                std::string_view parent_path);

}  // namespace tarvok
