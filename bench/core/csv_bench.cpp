// Times the CSV export of an in-memory tree shaped like a home directory of 500,000 files
// (5 to 40 entries per directory, files down to depth 7), next to the time the same number of
// bytes takes to reach a file in plain 8192-byte writes: the floor any export must pay.
//
// usage: csv_bench [runs=7] [files=500000]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "export/csv_export.hpp"
#include "tree/file_node.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int MAX_DIR_DEPTH = 6;  // files one level further down
constexpr double DIR_SHARE = 0.25;

constexpr std::array DIR_STEMS{
    "src",    "Documents", "photos 2019", "Backup (old)", "node_modules",   "project-alpha",
    "lib",    "Music",     "build",       ".cache",       "Invoices, 2023", "test data",
    "assets", "vendor",    "Downloads"};
constexpr std::array FILE_STEMS{
    "IMG_",        "report-final",    "invoice_2023-", "main",   "README",
    "Smith, John", "notes \"draft\"", "libfoo.so.",    "track ", "Screenshot from 2024-03-",
    "index",       "résumé",          "data_export_",  "=cmd",   "setup"};
constexpr std::array EXTENSIONS{".jpg", ".pdf", ".cpp",  ".hpp", ".txt", ".md",     ".mp3", ".json",
                                ".o",   ".png", ".docx", ".vcf", "",     ".tar.gz", ".py"};

template <std::size_t N>
const char* pick(const std::array<const char*, N>& pool, std::mt19937_64& rng) {
    return pool[std::uniform_int_distribution<std::size_t>(0, N - 1)(rng)];
}

std::string entry_name(bool is_dir, std::mt19937_64& rng) {
    const auto number = std::to_string(std::uniform_int_distribution<int>(0, 9999)(rng));
    if (is_dir) return std::string(pick(DIR_STEMS, rng)) + " " + number;
    return pick(FILE_STEMS, rng) + number + pick(EXTENSIONS, rng);
}

std::uint64_t file_size(std::mt19937_64& rng) {
    // Log-uniform from a byte to a few gigabytes, like a real home directory.
    return static_cast<std::uint64_t>(
        std::exp2(std::uniform_real_distribution<double>(0, 32)(rng)));
}

struct Tree {
    tarvok::FileNode root;
    std::size_t files = 0;
    std::size_t dirs = 1;
};

// Breadth first, so every level fills before the next one starts and the file count is hit
// exactly. Pointers into a directory's children stay valid: nothing is added to a list once
// its directory has been left.
Tree build_tree(std::size_t target_files) {
    std::mt19937_64 rng(20240611);
    Tree tree{tarvok::make_root("/home/someone"), 0, 1};
    std::deque<std::pair<tarvok::FileNode*, int>> pending{{&tree.root, 0}};
    while (!pending.empty() && tree.files < target_files) {
        auto [dir, depth] = pending.front();
        pending.pop_front();
        const int entries = std::uniform_int_distribution<int>(5, 40)(rng);
        for (int i = 0; i < entries && tree.files < target_files; ++i) {
            const bool is_dir =
                depth < MAX_DIR_DEPTH && std::bernoulli_distribution(DIR_SHARE)(rng);
            const std::size_t before = dir->children.size();
            tarvok::FileNode& child =
                tarvok::find_or_add_child(*dir, entry_name(is_dir, rng), !is_dir);
            if (dir->children.size() == before) continue;  // name already taken
            if (is_dir) {
                ++tree.dirs;
            } else {
                child.size = file_size(rng);
                ++tree.files;
            }
        }
        for (const tarvok::FileNode& child : dir->children) {
            if (child.is_dir)
                pending.emplace_back(const_cast<tarvok::FileNode*>(&child), depth + 1);
        }
    }
    tarvok::compute_sizes(tree.root);
    tarvok::sort_by_size(tree.root);
    return tree;
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The same byte count in 8192-byte writes, with no formatting at all.
double raw_write_seconds(const fs::path& file, std::uintmax_t bytes) {
    const std::vector<char> block(8192, 'x');
    const auto start = Clock::now();
    const int fd = ::open(file.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    for (std::uintmax_t left = bytes; left > 0;) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uintmax_t>(left, block.size()));
        if (::write(fd, block.data(), n) != static_cast<ssize_t>(n)) break;
        left -= n;
    }
    ::close(fd);
    return seconds_since(start);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::size_t target = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 500000;

    const Tree tree = build_tree(target);
    std::string dir_template = (fs::temp_directory_path() / "csv-bench-XXXXXX").string();
    if (::mkdtemp(dir_template.data()) == nullptr) return 1;
    const fs::path dir = dir_template;
    const fs::path file = dir / tarvok::EXPORT_FILE_NAME;
    const std::size_t rows = tree.files + tree.dirs;
    std::printf("tree: files=%zu dirs=%zu\n", tree.files, tree.dirs);

    std::vector<double> export_times;
    std::vector<double> floor_times;
    std::uintmax_t bytes = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        const auto outcome = tarvok::export_csv(tree.root, (dir / "someone").string());
        export_times.push_back(seconds_since(start));
        if (!outcome) {
            std::printf("export failed: %s\n", outcome.error().text.c_str());
            return 1;
        }
        bytes = fs::file_size(file);
        floor_times.push_back(raw_write_seconds(dir / "floor.bin", bytes));
        std::printf("rows=%zu bytes=%ju seconds=%.4f floor_seconds=%.4f\n", rows, bytes,
                    export_times.back(), floor_times.back());
    }
    const double export_median = median(export_times);
    const double floor_median = median(floor_times);
    std::printf("median: rows=%zu bytes=%ju seconds=%.4f floor_seconds=%.4f ratio=%.2f\n", rows,
                bytes, export_median, floor_median, export_median / floor_median);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return 0;
}
