#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "survey/directory_survey.hpp"
#include "tree/file_node.hpp"
#include "walk/scan.hpp"

namespace tarvok::gui {

struct Idle {};

struct Scanning {
    std::shared_ptr<ScanProgress> progress;
    std::shared_ptr<std::atomic<bool>> finished_flag;
};

struct Finished {
    FileNode root;
    std::vector<SkippedEntry> skipped_entries;
    // Of a large root, made by the worker with the font the window had when the scan started;
    // null for a small one, which the window surveys itself.
    std::shared_ptr<const DirectorySurvey> root_survey = nullptr;
};

struct Failed {
    std::string message;
};

using ScanState = std::variant<Idle, Scanning, Finished, Failed>;

// The one record the window and a scan's worker share; the worker replaces `state` once, at the
// end of its scan. Lock order where two are held: this mutex, then a progress's path mutex.
struct SharedScanState {
    std::mutex mutex;
    ScanState state;
};

}  // namespace tarvok::gui
