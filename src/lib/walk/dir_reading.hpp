#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/recycling_pool.hpp"
#include "system/dir_handle.hpp"

namespace tarvok {

struct DirJob;

struct ReadOptions {
    // How many of the walk's directories may be open ahead of their listing at once, where the
    // system opens any early; unset: as many as suits the scanned folder's file system.
    std::optional<std::size_t> most_opened_early;
    // Several opens and closes to a system call, where the system has the means.
    bool batching = true;
};

// A call to a local disk costs a processor much of what it waits for, even while it waits: the
// system reads and parses the disk's blocks (in a virtual machine, asking its host for each).
// Readers beyond some for each processor the walk may run on then only take turns on the
// processors, so a local disk's bound is `most` and no more than LOCAL_READERS_PER_PROCESSOR
// for each of them.
constexpr unsigned LOCAL_READERS_PER_PROCESSOR = 8;
[[nodiscard]] constexpr unsigned local_readers_bound(unsigned most, unsigned processors) {
    return std::min(most, std::max(processors, 1u) * LOCAL_READERS_PER_PROCESSOR);
}

// How one thread of a walk opens, lists, reads and closes directories: what differs between the
// systems, one file each (dir_reading_<system>.cpp).
//
// Linux: a directory is opened relative to its parent's descriptor, never through a link, when
// it is listed; on a local file system the subdirectories found in one chunk are opened
// earlier, together, in one call (HandleBatch), as far as a budget the walk's readers share
// allows and while the caches resolve their names. Names and types come from getdents64,
// lengths from one fstatat per entry, through the directory's descriptor. Descriptors are
// closed several to a call.
// Windows: a directory is known by its path in the \\?\ form, made from its parent's and its
// own raw name when it is listed. One FindFirstFileExW listing gives every entry's kind and
// length. Closing it frees the path.
//
// Each list and read_entries is a run of calls that a CallWatch times: waited() tells the walk
// whether the storage kept it waiting, and most_readers() how many threads may wait on it at
// once, by the kind of file system the walk's root is on.
class DirReader {
public:
    // The reader of a walk's first thread, for the walk of `root_path`.
    explicit DirReader(std::string_view root_path, const ReadOptions& options = {});
    DirReader(const DirReader&) = delete;
    DirReader& operator=(const DirReader&) = delete;
    ~DirReader();  // closes what it still has to

    // A reader for another thread of the same walk.
    [[nodiscard]] std::unique_ptr<DirReader> for_another_thread() const;

    // Opens `job`, unless it is open already, and reads its entries into its listing, the kinds
    // and lengths as far as the listing gives them. A directory that cannot be opened is left
    // without entries and without a handle. Its parent's handle must still be open.
    void list(DirJob& job);

    // Completes entries [begin, end) of `job`'s listing, which must be open: reads what the
    // listing left out, and makes the jobs of the subdirectories among them (make_subdirectory),
    // appended to `found` in order and opened already where the system does that early.
    // Returns how many of the entries are files.
    std::size_t read_entries(DirJob& job, std::size_t begin, std::size_t end,
                             std::vector<std::shared_ptr<DirJob>>& found, RecyclingPool& jobs);

    // Closes a handle that nothing uses any more.
    void close(DirHandle& handle);

    // Whether the calls of the last list or read_entries waited on the storage, rather than
    // being answered from the system's caches; nothing when it made none.
    [[nodiscard]] std::optional<bool> waited() const;
    // Whether the calls of the last read_entries that made any waited; nothing before the
    // first, and always nothing where the listing leaves no calls to make.
    [[nodiscard]] std::optional<bool> entries_waited() const;
    // How many threads of the walk may read at once while its calls wait: many on a network
    // or user-space file system, whose server answers many calls at a time; fewer on a local
    // disk, whose queue fills sooner and whose calls cost the processors more (see
    // local_readers_bound). Known from the walk's first reader.
    [[nodiscard]] unsigned most_readers() const;

private:
    struct State;
    explicit DirReader(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace tarvok
