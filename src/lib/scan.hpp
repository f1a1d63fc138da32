#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "expected.hpp"
#include "file_node.hpp"

namespace tarvok {

// Live progress of one scan, written by the scan alone and read by the window every frame.
struct ScanProgress {
    std::atomic<std::uint64_t> files_scanned{0};
    std::mutex current_path_mutex;  // guards current_path only
    std::optional<std::string> current_path;
};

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
    // Threads that walk, the one building the tree among them; 0: one per logical processor.
    unsigned threads = 0;
};

// Walks `root_path` in parallel and returns the measured tree, ordered largest first.
Expected<ScanResult, ScanError> scan_directory(std::string_view root_path, ScanProgress& progress,
                                               const ScanOptions& options = {});

// True for an error of the system that means access was refused (is_access_denied_code).
bool is_permission_denied(const std::error_code& error);

// "<path>: <system message> (os error <code>)"
std::string os_error_text(std::string_view path, int error_number);

}  // namespace tarvok
