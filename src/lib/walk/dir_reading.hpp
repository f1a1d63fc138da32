#pragma once

#include <cstddef>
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
// they waited on the storage (ReaderCount): none where they waited on something else.
class DirReader {
public:
    DirReader();

    // Opens `job`, unless it is open already, and reads its entries into its listing, the kinds
    // and lengths as far as the listing gives them. A directory that cannot be opened is left
    // without entries and without a handle. Its parent's handle must still be open.
    std::size_t list(DirJob& job);

    // Completes entries [begin, end) of `job`'s listing, which must be open: reads what the
    // listing left out (kinds, lengths, errors).
    std::size_t read_entries(DirJob& job, std::size_t begin, std::size_t end);

private:
    std::vector<char> buffer_;  // for the listings, where the system lists into one
};

}  // namespace tarvok
