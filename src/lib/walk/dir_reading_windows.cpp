#include <windows.h>

#include <vector>

#include "system/call_watch.hpp"
#include "system/long_path.hpp"
#include "system/usable_processors.hpp"
#include "walk/dir_job.hpp"
#include "walk/dir_reading.hpp"
#include "walk/listing_windows.hpp"

namespace tarvok {
namespace {

// Threads that may wait on the storage at once: many on a network share, whose server answers
// each listing after a round trip and many at a time, but no more than one client should ask
// of it; fewer on a local disk, whose queue fills sooner.
constexpr unsigned MOST_READERS_REMOTE = 64;
constexpr unsigned MOST_READERS_LOCAL = 32;
// A listing fetches its entries in batches (FIND_FIRST_EX_LARGE_FETCH), some hundreds of short
// names to a call into the system: about this many, for how long its calls may take.
constexpr std::size_t ENTRIES_PER_FETCH = 128;

// A \\server\share path, or a drive letter mapped to one.
bool is_remote(std::string_view root_path) {
    const std::wstring path = to_wide(root_path);
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0) return false;
    std::vector<wchar_t> full(length);
    if (GetFullPathNameW(path.c_str(), length, full.data(), nullptr) == 0) return false;
    std::vector<wchar_t> volume(length + 1);
    if (!GetVolumePathNameW(full.data(), volume.data(), static_cast<DWORD>(volume.size())))
        return false;
    return GetDriveTypeW(volume.data()) == DRIVE_REMOTE;
}

}  // namespace

// A reader holds no handles of its own: Windows has no call that opens a name relative to an
// open directory for listing, so there is nothing to open ahead and nothing to batch.
struct DirReader::State {
    explicit State(unsigned most) : most_readers(most) {}

    CallWatch watch;
    // Whether the last listing waited; nothing after read_entries, which makes no calls.
    std::optional<bool> waited;
    unsigned most_readers;
};

DirReader::DirReader(std::string_view root_path, const ReadOptions& /*options*/)
    : state_(std::make_unique<State>(
          is_remote(root_path) ? MOST_READERS_REMOTE
                               : local_readers_bound(MOST_READERS_LOCAL, usable_processors()))) {}

DirReader::DirReader(std::unique_ptr<State> state) : state_(std::move(state)) {}

DirReader::~DirReader() = default;

std::unique_ptr<DirReader> DirReader::for_another_thread() const {
    return std::unique_ptr<DirReader>(new DirReader(std::make_unique<State>(state_->most_readers)));
}

// One call per batch of entries, each with its kind and length: no metadata call per file.
void DirReader::list(DirJob& job) {
    const DirJob* parent = job.place.parent.get();
    std::wstring path = parent != nullptr ? child_path(parent->handle.handle.path(), job.place.name)
                                          : long_path(job.place.name);
    WIN32_FIND_DATAW found{};
    state_->watch.start();
    const HANDLE search =
        FindFirstFileExW(child_path(path, "*").c_str(), FindExInfoBasic, &found,
                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        state_->waited = state_->watch.waited(1);
        return;  // cannot be listed: it simply stays empty
    }
    std::size_t listed = 0;
    do {
        add_found(job.listing, found);
        ++listed;
    } while (FindNextFileW(search, &found));
    const DWORD error = GetLastError();
    if (error != ERROR_NO_MORE_FILES) job.listing.read_error = static_cast<int>(error);
    FindClose(search);
    state_->waited = state_->watch.waited(1 + listed / ENTRIES_PER_FETCH);
    job.handle.handle.adopt(std::move(path));
}

// The listing gave every entry's kind and length: only the subdirectories are left to note,
// with no call to the system.
std::size_t DirReader::read_entries(DirJob& job, std::size_t begin, std::size_t end,
                                    std::vector<std::shared_ptr<DirJob>>& found,
                                    RecyclingPool& jobs) {
    state_->waited.reset();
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

std::optional<bool> DirReader::waited() const {
    return state_->waited;
}

std::optional<bool> DirReader::entries_waited() const {
    return std::nullopt;
}

unsigned DirReader::most_readers() const {
    return state_->most_readers;
}

}  // namespace tarvok
