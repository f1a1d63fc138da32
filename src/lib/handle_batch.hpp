#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <span>

#include "dir_handle.hpp"

namespace tarvok {

struct DirJob;

// Opens and closes one thread's directory handles several to a system call, where the system
// allows it. A walk opens and closes every directory, and on some machines, virtual ones above
// all, entering the kernel costs more than either call's own work. Where the system offers no
// such batching, handles are closed at once and opened one by one when their directory is
// listed, as if there were no batch.
class HandleBatch {
public:
    // `early_budget` is how many more handles may be open ahead of their listing, shared by
    // every batch of a walk: opened early, a subdirectory holds one until it is listed, and a
    // wide directory must not open all of its subdirectories at once. A walk gives none where
    // an open may have to wait (system_listing::may_open_early): a batch waits for its slowest.
    explicit HandleBatch(std::atomic<std::ptrdiff_t>& early_budget, bool batching = true);
    HandleBatch(const HandleBatch&) = delete;
    HandleBatch& operator=(const HandleBatch&) = delete;
    ~HandleBatch();  // closes what is still to be closed

    // Whether handles really go several to a call here.
    [[nodiscard]] bool batching() const;
    // Opens `children`, subdirectories just found in `parent`'s listing, each into its own
    // handle, as far as the budget allows. A child left closed is opened relative to the
    // parent when it is listed, which reports its error as it always did.
    void open_children(const DirJob& parent, std::span<const std::shared_ptr<DirJob>> children);
    // Gives back the budget of a handle opened early, now that its directory is listed.
    void listed_early();
    // Takes `handle`'s directory, to be closed with the next batch.
    void close_later(DirHandle& handle);
    // Closes what is pending now: before waiting for handles to come free, for one.
    void flush();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tarvok
