// Temporary stand-in for the scanner so that the window can be built and tested before it
// lands; lists only the root's own entries.
#include <filesystem>

#include "scan.hpp"

namespace tarvok {

Expected<ScanResult, ScanError> scan_directory(std::string_view root_path, ScanProgress& progress,
                                               const ScanOptions&) {
    ScanResult result{make_root(root_path), {}};
    std::error_code ec;
    std::uint64_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root_path, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".")) continue;
        {
            std::lock_guard lock(progress.current_path_mutex);
            progress.current_path = entry.path().string();
        }
        if (entry.is_directory(ec) && !entry.is_symlink(ec)) {
            insert_dir(result.root, name);
            continue;
        }
        const auto size = entry.file_size(ec);
        progress.files_scanned.store(++count);
        insert_file(result.root, name, ec ? 0 : size);
    }
    compute_sizes(result.root);
    sort_by_size(result.root);
    return result;
}

}  // namespace tarvok
