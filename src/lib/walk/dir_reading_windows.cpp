#include <windows.h>

#include "system/long_path.hpp"
#include "walk/dir_job.hpp"
#include "walk/dir_reading.hpp"
#include "walk/listing_windows.hpp"

namespace tarvok {
namespace {

// A listing fetches its entries in batches (FIND_FIRST_EX_LARGE_FETCH), some hundreds of short
// names to a call into the system: about this many, for how long its calls may take.
constexpr std::size_t ENTRIES_PER_FETCH = 128;

}  // namespace

// Windows has no call that opens a name relative to an open directory for listing: a listing
// needs no buffer of the reader's own.
DirReader::DirReader(std::atomic<std::uint64_t>& returned) : returned_(returned) {}

// One call per batch of entries, each with its kind and length: no metadata call per file.
std::size_t DirReader::list(DirJob& job, const DirJob* parent) {
    std::wstring path = parent != nullptr ? child_path(parent->handle.handle.path(), job.place.name)
                                          : long_path(job.place.name);
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        FindFirstFileExW(child_path(path, "*").c_str(), FindExInfoBasic, &found,
                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    count_return();
    if (search == INVALID_HANDLE_VALUE) {
        job.listing.read_error = static_cast<int>(GetLastError());  // left without entries
        return 1;
    }
    std::size_t listed = 0;
    do {
        add_found(job.listing, found);
        if (++listed % ENTRIES_PER_FETCH == 0) count_return();
    } while (FindNextFileW(search, &found));
    const DWORD error = GetLastError();
    if (error != ERROR_NO_MORE_FILES) job.listing.read_error = static_cast<int>(error);
    FindClose(search);
    job.handle.handle.adopt(std::move(path));
    return 1 + listed / ENTRIES_PER_FETCH;
}

// The listing gave every entry's kind and length.
std::size_t DirReader::read_entries(DirJob& /*job*/, std::size_t /*begin*/, std::size_t /*end*/) {
    return 0;
}

}  // namespace tarvok
