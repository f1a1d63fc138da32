#pragma once

namespace tarvok {

// How many of a walk's pool threads may take tasks at a time. While the storage answers from
// its caches, `base`: with the builder, one walker per core, and no more, since more would only
// take turns on the same processors. While calls wait on the storage (a cold disk, a network
// share, a file system served by a process), a thread that waits holds no processor, and the
// storage serves many calls at once: each run of calls that waited, with work queued for
// another thread, allows one more, up to `most`, the bound the storage is protected by; quick
// runs in a row, as many as are allowed, take one back, down to `base`.
//
// Not thread-safe: DirWalker keeps it under its lock.
class ReaderQuota {
public:
    ReaderQuota(unsigned base, unsigned most) : base_(base), most_(most), allowed_(base) {}

    // One run of a reader's calls. `work_queued`: there is work another thread could take.
    void report(bool waited, bool work_queued);
    [[nodiscard]] unsigned allowed() const { return allowed_; }
    [[nodiscard]] bool grown() const { return allowed_ > base_; }
    // Whether a report that waited would leave the quota as it is: at `most`, with no quick
    // runs counted.
    [[nodiscard]] bool waits_change_nothing() const {
        return allowed_ == most_ && quick_runs_ == 0;
    }
    // No more than `most` from now on: the system would start no more threads.
    void cap(unsigned most);

private:
    unsigned base_;
    unsigned most_;
    unsigned allowed_;
    unsigned quick_runs_ = 0;  // in a row
};

}  // namespace tarvok
