// scan_bench FOLDER [THREADS]: one full scan (walk, tree, sizes, order), then
//   files=N bytes=M seconds=S
//   peak_rss_mib=R
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "peak_memory.hpp"
#include "scan.hpp"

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
    std::printf("files=%llu bytes=%llu seconds=%.3f\n",
                static_cast<unsigned long long>(progress.files_scanned.load()),
                static_cast<unsigned long long>(result.value().root.size), took.count());
    std::printf("peak_rss_mib=%.1f\n", peak_memory_mib());
    std::fflush(stdout);
    // Freeing the tree is no part of a scan (the window keeps the result until New Scan, and
    // frees it off its thread then), so the process leaves without spending time on it.
    std::_Exit(0);
}
