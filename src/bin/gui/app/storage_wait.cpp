/*
 * Runs a storage call apart from the frame and carries its answer back through a slot that both
 * sides own. start() makes the slot, the call fills it and raises `done`, and answer() polls that
 * flag and empties the slot.
 */
#include "app/storage_wait.hpp"

#include <new>
#include <system_error>
#include <utility>

#include "system/executor.hpp"
#include "system/file_system.hpp"

namespace tarvok::gui {

Storage system_storage() {
    return {
        [](const std::string& path) { return path_exists(path); },
        [](const FileNode& root, const std::string& path_input) {
            return tarvok::export_csv(root, path_input);
        },
    };
}

template <class Call>
void StorageWait::start(Call call) {
    // A new slot for each call: one abandoned earlier still writes to its own, never into this
    // one.
    auto slot = std::make_shared<Slot>();
    slot_ = slot;
    run_apart([slot = std::move(slot), call = std::move(call), wake = wake_]() mutable {
        slot->answer = call();
        // Pairs with the acquire load in answer(): whoever reads true also sees the whole answer
        // written before it.
        slot->done.store(true, std::memory_order_release);
        slot.reset();
        if (wake) wake->ring();
    });
}

void StorageWait::check_path(std::string path) {
    // The function is copied into the call, which may outlive this object and its storage_.
    start([exists = storage_.path_exists, path = std::move(path)]() mutable -> Answer {
        bool found = false;
        try {
            found = exists(path);
        } catch (const std::bad_alloc&) {
            // Only a path that could be read counts as there.
        }
        return PathChecked{std::move(path), found};
    });
}

void StorageWait::export_tree(FileNode root, std::string path_input) {
    // The words for running out of memory are made here, while there is memory to make them.
    start([write = storage_.export_csv, root = std::move(root), path_input = std::move(path_input),
           no_memory = std::string(EXPORT_OUT_OF_MEMORY)]() mutable -> Answer {
        try {
            return Exported{write(root, path_input)};
        } catch (const std::bad_alloc&) {
            return Exported{ExportFailure{std::make_error_code(std::errc::not_enough_memory),
                                          std::move(no_memory)}};
        }
    });
}

std::optional<StorageWait::Answer> StorageWait::answer() {
    if (!slot_ || !slot_->done.load(std::memory_order_acquire)) return std::nullopt;
    // Taken out before the reset, which may free the slot; with slot_ null, waiting() turns false.
    std::optional<Answer> answer = std::move(slot_->answer);
    slot_.reset();
    return answer;
}

}  // namespace tarvok::gui
