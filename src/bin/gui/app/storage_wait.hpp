#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "export/csv_export.hpp"
#include "shell/wake.hpp"
#include "tree/file_node.hpp"

namespace tarvok::gui {

// What an export says when it ran out of memory, in place of the system's message.
inline constexpr std::string_view EXPORT_OUT_OF_MEMORY = "The export ran out of memory";

// The calls on storage that the window makes at the user's word: the check of a path before a
// scan of it starts, and the export. Tests put storage that hangs or fails in their place.
struct Storage {
    // Whether `path` names something that exists (links followed, as a typed path is).
    std::function<bool(const std::string& path)> path_exists;
    // Writes the export of `root` beside the folder `path_input` names (csv_export.hpp).
    std::function<ExportOutcome(const FileNode& root, const std::string& path_input)> export_csv;
};

// The storage of the system the program runs on.
Storage system_storage();

// One call on storage at a time, made off the frame's thread: a dead network mount may keep a
// call for minutes, and the window must go on drawing and close when asked meanwhile.
//
// - The frame's thread starts a call after the layout (check_path, export_tree). It runs on a
//   thread of its own (executor.hpp: where none can start, at once on the frame's thread), which
//   owns the call's arguments and shares only the answer's slot with this object.
// - The call's thread writes the answer once, lets go of the slot and rings the wake, when
//   given, so that the window need not draw while it waits. A call never throws: an export
//   that runs out of memory answers with a failure that says so.
// - The frame's thread asks for the answer after each later layout (answer()): none while the
//   call is out; once it is in, it is handed over once, and the next call may start.
// - Destroyed while a call is out, the object abandons it: the call's thread runs on with what
//   it owns and drops the answer. A program that ends meanwhile ends that thread with it.
class StorageWait {
public:
    struct PathChecked {
        std::string path;
        bool exists = false;
    };
    struct Exported {
        ExportOutcome outcome;
    };
    using Answer = std::variant<PathChecked, Exported>;

    explicit StorageWait(Storage storage, std::shared_ptr<Wake> wake = nullptr)
        : storage_(std::move(storage)), wake_(std::move(wake)) {}

    void check_path(std::string path);
    void export_tree(FileNode root, std::string path_input);

    // Whether a call is out, its answer not yet handed over.
    [[nodiscard]] bool waiting() const { return slot_ != nullptr; }
    // The answer of the call out, once it is in.
    std::optional<Answer> answer();

private:
    struct Slot {
        std::optional<Answer> answer;  // written by the call's thread before `done` is raised
        std::atomic<bool> done{false};
    };

    template <class Call>
    void start(Call call);

    Storage storage_;
    std::shared_ptr<Wake> wake_;
    std::shared_ptr<Slot> slot_;  // of the call out; null when none is
};

}  // namespace tarvok::gui
