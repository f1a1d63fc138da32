#include <windows.h>

#include "system/long_path.hpp"
#include "walk/dir_job.hpp"
#include "walk/dir_reading.hpp"
#include "walk/listing_windows.hpp"

namespace tarvok {

// A reader holds nothing of its own: Windows has no call that opens a name relative to an open
// directory for listing, so there is nothing to open ahead and nothing to batch.
struct DirReader::State {};

DirReader::DirReader(std::string_view /*root_path*/, const ReadOptions& /*options*/)
    : state_(std::make_unique<State>()) {}

DirReader::DirReader(std::unique_ptr<State> state) : state_(std::move(state)) {}

DirReader::~DirReader() = default;

std::unique_ptr<DirReader> DirReader::for_another_thread() const {
    return std::unique_ptr<DirReader>(new DirReader(std::make_unique<State>()));
}

// One call per batch of entries, each with its kind and length: no metadata call per file.
void DirReader::list(DirJob& job) {
    const DirJob* parent = job.place.parent.get();
    std::wstring path = parent != nullptr ? child_path(parent->handle.handle.path(), job.place.name)
                                          : long_path(job.place.name);
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        FindFirstFileExW(child_path(path, "*").c_str(), FindExInfoBasic, &found,
                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return;  // cannot be listed: it simply stays empty
    do {
        add_found(job.listing, found);
    } while (FindNextFileW(search, &found));
    const DWORD error = GetLastError();
    if (error != ERROR_NO_MORE_FILES) job.listing.read_error = static_cast<int>(error);
    FindClose(search);
    job.handle.handle.adopt(std::move(path));
}

// The listing gave every entry's kind and length: only the subdirectories are left to note.
std::size_t DirReader::read_entries(DirJob& job, std::size_t begin, std::size_t end,
                                    std::vector<std::shared_ptr<DirJob>>& found,
                                    RecyclingPool& jobs) {
    std::size_t files = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const EntryKind kind = job.listing.entries[i].kind;
        files += kind == EntryKind::File;
        if (kind == EntryKind::Dir) found.push_back(make_subdirectory(job, i, jobs));
    }
    return files;
}

void DirReader::close(DirHandle& handle) {
    handle.close();
}

}  // namespace tarvok
