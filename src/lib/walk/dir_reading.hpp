#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvok {

struct DirJob;

// How one thread of a walk opens and reads directories: what differs between the systems, one
// file each (dir_reading_<system>.cpp). It knows nothing of threads or of the walk's order.
//
// Linux: a directory is opened relative to its parent's descriptor, never through a link, when
// it is listed. Names and types come from getdents64, lengths from one fstatat per entry,
// through the directory's descriptor.
// Windows: a directory is known by its path in the \\?\ form, made from its parent's and its
// own raw name when it is listed. One FindFirstFileExW listing gives every entry's kind and
// length, so there is nothing left to read per entry.
//
// Each call returns how many system calls it made, for the walk to judge by their time whether
// they waited on the storage (ReaderCount): none where they waited on something else. Each
// system call that returns is counted in `returned` as well, which the walk watches from another
// thread to tell a call that does not return (DirWalker::give_up_stuck_calls).
class DirReader {
public:
    explicit DirReader(std::atomic<std::uint64_t>& returned);

    // Opens `job` through `parent`'s handle, which must still be open (null for the root), and
    // reads its entries into its listing, the kinds and lengths as far as the listing gives
    // them. A directory that cannot be opened is left without entries and without a handle,
    // with the system's error in `read_error`.
    std::size_t list(DirJob& job, const DirJob* parent);

    // Completes entries [begin, end) of `job`'s listing, which must be open: reads what the
    // listing left out (kinds, lengths, errors).
    std::size_t read_entries(DirJob& job, std::size_t begin, std::size_t end);

private:
    void count_return() {
        returned_.store(returned_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }

    std::atomic<std::uint64_t>& returned_;  // written by this reader's thread alone
    std::vector<char> buffer_;              // for the listings, where the system lists into one
};

}  // namespace tarvok
