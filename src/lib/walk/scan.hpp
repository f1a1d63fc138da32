#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.hpp"
#include "tree/file_node.hpp"
#include "walk/scan_progress.hpp"

namespace tarvok {

// An entry left unmeasured: a file whose metadata, or a directory whose listing, was denied
// (access refused, or a directory that may not be entered), or a directory whose storage did
// not answer in time (WaitLimits::give_up).
struct SkippedEntry {
    std::string error_text;           // "<path>: <system message> (os error <code>)"
    std::optional<std::string> path;  // the entry's
};

struct ScanResult {
    FileNode root;
    std::vector<SkippedEntry> skipped_entries;
};

struct ScanError {
    std::string text;
};

// What a scan that could not allocate the memory it needed ends with.
inline constexpr std::string_view MEMORY_RAN_OUT = "the scan ran out of memory";

// How long the walk waits on one directory. A call into the system that has not returned after
// GIVE_UP_AFTER gives its directory up: it shows as an empty directory, among the skipped
// entries, and the thread left waiting in the system is abandoned. A wait longer than
// SHOW_PATH_AFTER shows the directory waited on as the current path.
inline constexpr std::chrono::milliseconds GIVE_UP_AFTER = std::chrono::seconds(30);
inline constexpr std::chrono::milliseconds SHOW_PATH_AFTER = std::chrono::seconds(1);
struct WaitLimits {
    std::chrono::milliseconds show_path = SHOW_PATH_AFTER;
    std::chrono::milliseconds give_up = GIVE_UP_AFTER;
};

struct ScanOptions {
    // Threads that walk, the one building the tree among them. 0: one per processor the scan
    // may run on, and more while the storage keeps calls waiting, as many as it bears.
    unsigned threads = 0;
    WaitLimits waits;
};

// Walks `root_path` in parallel and returns the measured tree, ordered largest first; fails only
// where memory ran out, having freed what it built.
Expected<ScanResult, ScanError> scan_directory(std::string_view root_path, ScanProgress& progress,
                                               const ScanOptions& options = {});

}  // namespace tarvok
