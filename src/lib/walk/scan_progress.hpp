#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace tarvok {

// Live progress of one scan, written by the scan's threads and read by the window every frame.
struct ScanProgress {
    std::atomic<std::uint64_t> files_scanned{0};
    std::mutex current_path_mutex;  // guards current_path only
    std::optional<std::string> current_path;
};

}  // namespace tarvok
