#pragma once

// Folders built on disk for the scan tests, and two independent views of a scan result: a text
// dump of the tree, and the tree the public insert operations give for the same folder.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/utf8.hpp"
#include "temp_dir.hpp"
#include "tree/file_node.hpp"
#include "walk/scan.hpp"

namespace scan_test {

using TempDir = tarvok::testing::TempDir;

inline void make_file(const std::string& path, std::uint64_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    static_cast<void>(::ftruncate(fd, static_cast<off_t>(size)));
    ::close(fd);
}

inline void make_dir(const std::string& path) {
    ::mkdir(path.c_str(), 0755);
}

inline tarvok::ScanResult scan(const std::string& root, tarvok::ScanProgress& progress,
                               unsigned threads = 0) {
    auto result = tarvok::scan_directory(root, progress, tarvok::ScanOptions{threads, {}});
    return std::move(result).value();
}

inline tarvok::ScanResult scan(const std::string& root, unsigned threads = 0) {
    tarvok::ScanProgress progress;
    return scan(root, progress, threads);
}

// One line per node in stored order: indentation by depth, kind, size, name, full path.
inline std::string dump(const tarvok::FileNode& root) {
    std::string out;
    std::vector<std::pair<const tarvok::FileNode*, std::size_t>> pending{{&root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        out += std::string(depth * 2, ' ') + (node->is_dir ? "D " : "F ") +
               std::to_string(node->size) + " [" + node->name + "] " + node->path_text() + "\n";
        for (auto it = node->children.end(); it != node->children.begin();) {
            --it;
            pending.emplace_back(&*it, depth + 1);
        }
    }
    return out;
}

// The same folder read one directory at a time with readdir and lstat and put together with
// the public insert operations: what the scan must give.
inline void reference_walk(tarvok::FileNode& root, const std::string& base,
                           const std::string& relative) {
    DIR* dir = ::opendir(relative.empty() ? base.c_str() : (base + "/" + relative).c_str());
    if (!dir) return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name[0] != '.' || !tarvok::is_valid_utf8(name)) names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string rel = relative.empty() ? name : relative + "/" + name;
        struct stat st {};
        if (::lstat((base + "/" + rel).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            tarvok::insert_dir(root, tarvok::to_utf8_lossy(rel));
            reference_walk(root, base, rel);
        } else {
            tarvok::insert_file(root, tarvok::to_utf8_lossy(rel),
                                static_cast<std::uint64_t>(st.st_size));
        }
    }
}

inline tarvok::FileNode reference_scan(const std::string& root_path) {
    tarvok::FileNode root = tarvok::make_root(root_path);
    reference_walk(root, root_path, "");
    tarvok::compute_sizes(root);
    tarvok::sort_by_size(root);
    return root;
}

}  // namespace scan_test
