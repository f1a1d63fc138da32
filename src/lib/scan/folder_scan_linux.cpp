#include "scan/folder_scan.hpp"

namespace tarvok {

// Linux walks: a file system mounted here answers for its own tables, which the program may
// not read behind its back while it runs.
FolderScan scan_folder(std::string_view root_path, ScanProgress& progress,
                       const FolderScanOptions& options) {
    if (options.file_table == FileTableUse::Always) {
        return {ScanError{"A volume's file table is read on Windows only"}, ScanMethod::FileTable};
    }
    return {scan_directory(root_path, progress, ScanOptions{options.threads, options.waits}), ScanMethod::Walk};
}

}  // namespace tarvok
