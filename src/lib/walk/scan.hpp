#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.hpp"
#include "tree/file_node.hpp"
#include "walk/scan_progress.hpp"

namespace tarvok {

// An entry left unmeasured because access to it was denied.
struct SkippedEntry {
    std::string error_text;           // "<path>: <system message> (os error <code>)"
    std::optional<std::string> path;  // set when reading the entry's metadata failed
};

struct ScanResult {
    FileNode root;
    std::vector<SkippedEntry> skipped_entries;
};

struct ScanError {
    std::string text;
};

struct ScanOptions {
    // Threads that walk, the one building the tree among them. 0: one per processor the scan
    // may run on, and more while the storage keeps calls waiting, as many as it bears.
    unsigned threads = 0;
};

// Walks `root_path` in parallel and returns the measured tree, ordered largest first.
Expected<ScanResult, ScanError> scan_directory(std::string_view root_path, ScanProgress& progress,
                                               const ScanOptions& options = {});

}  // namespace tarvok
