// Temporary stand-ins for the scanner and the CSV export so that the window can be built and
// tested before they land; lists only the root's own entries.
#include <filesystem>
#include <fstream>

#include "csv_export.hpp"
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

namespace {
void write_rows(std::ofstream& out, const FileNode& node, const std::string& parent) {
    const std::string path = parent.empty() ? node.name : join_path(parent, node.name);
    out << path << ',' << node.name << ',' << (node.is_dir ? "Directory" : "File") << ','
        << node.size << '\n';
    for (const FileNode& child : node.children) write_rows(out, child, path);
}
}  // namespace

std::string export_csv(const FileNode& export_root, std::string_view path_input) {
    const std::filesystem::path target =
        std::filesystem::path(path_input).parent_path() / EXPORT_FILE_NAME;
    std::ofstream out(target);
    out << "Path,Name,Type,Size (bytes)\n";
    write_rows(out, export_root, "");
    return out ? "Export successful!\n\nSaved to:\n" + target.string() : "Export failed:\nstub";
}

}  // namespace tarvok
