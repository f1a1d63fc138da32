// scan_bench FOLDER [THREADS]: one full scan (walk, tree, sizes, order), then
//   files=N bytes=M seconds=S
//   nodes=K peak_rss_mib=R bytes_per_node=B
// where bytes_per_node is the process's peak resident memory over the nodes of the tree.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "peak_memory.hpp"
#include "walk/scan.hpp"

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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: scan_bench FOLDER [THREADS]\n");
        return 2;
    }
    tarvok::ScanOptions options;
    if (argc > 2) options.threads = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    tarvok::ScanProgress progress;
    const auto start = std::chrono::steady_clock::now();
    auto result = tarvok::scan_directory(argv[1], progress, options);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!result) {
        std::fprintf(stderr, "%s\n", result.error().text.c_str());
        return 1;
    }
    const std::size_t nodes = count_nodes(result.value().root);
    const double peak_bytes = peak_memory_mib() * 1024.0 * 1024.0;
    std::printf("files=%llu bytes=%llu seconds=%.3f\n",
                static_cast<unsigned long long>(progress.files_scanned.load()),
                static_cast<unsigned long long>(result.value().root.size), took.count());
    std::printf("nodes=%zu peak_rss_mib=%.1f bytes_per_node=%.1f\n", nodes,
                peak_bytes / (1024.0 * 1024.0), peak_bytes / static_cast<double>(nodes));
    std::fflush(stdout);
    // Freeing the tree is no part of a scan (the window keeps the result until New Scan, and
    // frees it off its thread then), so the process leaves without spending time on it.
    std::_Exit(0);
}
