// scan_bench [--file-table | --walk] [--export DIR] FOLDER [THREADS]: one full scan (walk or
// file table, tree, sizes, order) as the program runs it, then
//   files=N bytes=M seconds=S skipped=K
//   nodes=K peak_rss_mib=R bytes_per_node=B
//   method=walk | method=file-table
// where skipped counts the entries the scan left unmeasured (denied, or given up for storage
// that did not answer), and bytes_per_node is the process's peak resident memory over the
// nodes of the tree.
// --file-table reads the volume's file table or fails saying why (Windows, as an administrator);
// --walk walks even where the table would be read. --export writes the program's CSV export of
// the tree into DIR, as tarvok-scan-export.csv.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/path_rules.hpp"
#include "export/csv_export.hpp"
#include "peak_memory.hpp"
#include "scan/folder_scan.hpp"

namespace {

// Visits only the lists: the count is part of the process's time but no part of a scan.
std::size_t count_nodes(const tarvok::FileNode& root) {
    std::size_t nodes = 1;
    std::vector<const tarvok::FileNode*> pending{&root};
    while (!pending.empty()) {
        const tarvok::FileNode* node = pending.back();
        pending.pop_back();
        nodes += node->children.size();
        for (const tarvok::FileNode& child : node->children) {
            if (!child.children.empty()) pending.push_back(&child);
        }
    }
    return nodes;
}

int usage() {
    std::fprintf(stderr,
                 "usage: scan_bench [--file-table | --walk] [--export DIR] FOLDER [THREADS]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    tarvok::FolderScanOptions options;
    std::string export_dir;
    int arg = 1;
    for (; arg < argc && std::string_view(argv[arg]).starts_with("--"); ++arg) {
        const std::string_view flag = argv[arg];
        if (flag == "--file-table") {
            options.file_table = tarvok::FileTableUse::Always;
        } else if (flag == "--walk") {
            options.file_table = tarvok::FileTableUse::Never;
        } else if (flag == "--export" && arg + 1 < argc) {
            export_dir = argv[++arg];
        } else {
            return usage();
        }
    }
    if (arg >= argc) return usage();
    const char* folder = argv[arg];
    if (arg + 1 < argc)
        options.threads = static_cast<unsigned>(std::strtoul(argv[arg + 1], nullptr, 10));
    tarvok::ScanProgress progress;
    const auto start = std::chrono::steady_clock::now();
    tarvok::FolderScan scan = tarvok::scan_folder(folder, progress, options);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!scan.result) {
        std::fprintf(stderr, "%s\n", scan.result.error().text.c_str());
        return 1;
    }
    const tarvok::FileNode& root = scan.result.value().root;
    const std::size_t nodes = count_nodes(root);
    const double peak_bytes = peak_memory_mib() * 1024.0 * 1024.0;
    std::printf("files=%llu bytes=%llu seconds=%.3f skipped=%zu\n",
                static_cast<unsigned long long>(progress.files_scanned.load()),
                static_cast<unsigned long long>(root.size), took.count(),
                scan.result.value().skipped_entries.size());
    std::printf("nodes=%zu peak_rss_mib=%.1f bytes_per_node=%.1f\n", nodes,
                peak_bytes / (1024.0 * 1024.0), peak_bytes / static_cast<double>(nodes));
    std::printf("method=%s\n",
                scan.method == tarvok::ScanMethod::FileTable ? "file-table" : "walk");
    std::fflush(stdout);
    if (!export_dir.empty()) {
        // The export goes beside the folder it is given: any folder named inside DIR puts it
        // in DIR.
        const tarvok::ExportOutcome written =
            tarvok::export_csv(root, tarvok::join_path(export_dir, "scanned"));
        if (!written) {
            std::fprintf(stderr, "export: %s\n", written.error().text.c_str());
            return 1;
        }
    }
    // Freeing the tree is no part of a scan (the window keeps the result until New Scan, and
    // frees it off its thread then), so the process leaves without spending time on it.
    std::_Exit(0);
}
