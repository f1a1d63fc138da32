#pragma once

#include <memory>
#include <span>

namespace tarvok {

// Opens and closes one thread's directory descriptors several to a system call, through a queue
// shared with the kernel (io_uring). A walk opens and closes every directory, and on some
// machines, virtual ones above all, entering the kernel costs more than either call's own
// work. Where the kernel has no such queue (before Linux 5.6) or refuses one (as some sandboxes
// do), it opens nothing and closes each descriptor at once. It knows descriptors and names,
// nothing of what they are for.
class HandleBatch {
public:
    explicit HandleBatch(bool batching = true);
    HandleBatch(const HandleBatch&) = delete;
    HandleBatch& operator=(const HandleBatch&) = delete;
    ~HandleBatch();  // closes what is still to be closed

    // Whether descriptors really go several to a call here.
    [[nodiscard]] bool batching() const;

    // Opens each of `names`, NUL-terminated and relative to the directory `parent_fd`, as a
    // directory, in as few calls as the queue allows, with the closes pending. Never through a
    // link, and only where the kernel's caches resolve the name without reading the disk: a
    // batch waits for its slowest open. `fds[i]` gets the descriptor of `names[i]`, or -1 for
    // an open that failed or was not made; without batching every one is -1.
    void open_at(int parent_fd, std::span<const char* const> names, std::span<int> fds);

    // Takes `fd`, to be closed with the next batch.
    void close_later(int fd);
    // Closes what is pending now: before waiting for descriptors to come free, for one.
    void flush();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tarvok
