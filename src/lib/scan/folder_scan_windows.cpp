/*
 * Tries the volume's file table first and falls back to walking the folder. Each step towards the
 * table hands back its reason as a string on failure, and that reason reaches the caller only
 * under Always; otherwise it is dropped and the walk's own result stands.
 */
#include "ntfs/table_location.hpp"
#include "scan/folder_scan.hpp"
#include "volume/entry_count.hpp"
#include "volume/table_scan.hpp"
#include "volume/volume_device.hpp"

namespace tarvok {
namespace {

// The table's tree of the folder, or why not: that includes "it does not pay".
Expected<ScanResult, std::string> scan_through_table(std::string_view root_path,
                                                     ScanProgress& progress, bool always) {
    Expected<FolderVolume, std::string> volume = open_folder_volume(root_path);
    if (!volume) return volume.error();
    FolderVolume& opened = volume.value();
    Expected<ntfs::TableLayout, std::string> layout =
        ntfs::locate_table(*opened.device, opened.geometry);
    if (!layout) return layout.error();
    const bool below_root = !opened.folder.path.empty();
    // The layout comes first because the limit is derived from its record count: 800,000 records
    // give 800,000 / 8 = 100,000, so a folder of exactly 100,000 entries is walked. Always and a
    // volume's root skip the count.
    if (!always && below_root &&
        !has_more_entries_than(root_path, layout.value().record_count / RECORDS_PER_WALKED_ENTRY)) {
        return std::string("the folder holds too few entries for the table to pay");
    }
    return scan_file_table(*opened.device, layout.value(), opened.folder, root_path, progress);
}

void clear(ScanProgress& progress) {
    progress.files_scanned.store(0);
    // The window reads the path while the scan runs, so it is reset under its mutex; the counter
    // is atomic and needs none.
    const std::lock_guard lock(progress.current_path_mutex);
    progress.current_path.reset();
}

}  // namespace

FolderScan scan_folder(std::string_view root_path, ScanProgress& progress,
                       const FolderScanOptions& options) {
    if (options.file_table != FileTableUse::Never) {
        const bool always = options.file_table == FileTableUse::Always;
        Expected<ScanResult, std::string> table = scan_through_table(root_path, progress, always);
        if (table) return {std::move(table.value()), ScanMethod::FileTable};
        clear(progress);
        if (always) {
            return {ScanError{"The file table cannot be read: " + table.error()},
                    ScanMethod::FileTable};
        }
    }
    return {scan_directory(root_path, progress, ScanOptions{options.threads, options.waits}), ScanMethod::Walk};
}

}  // namespace tarvok
