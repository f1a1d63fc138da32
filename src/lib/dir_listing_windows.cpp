/*
 * Lists a directory through one Windows file search and stores what it yields in the job, files
 * with their length. The searched path goes into the job's handle at the end, and the paths of
 * children and of single entries are built from there. A directory must therefore be listed before
 * its children are listed or read_metadata is called on it.
 */
#include <windows.h>

#include "dir_listing.hpp"
#include "file_attributes.hpp"
#include "long_path.hpp"

namespace tarvok {

namespace {

std::wstring child_path(const std::wstring& parent, std::string_view name) {
    std::wstring path = parent;
    if (!path.ends_with(L'\\')) path.push_back(L'\\');
    return path + to_wide(name);
}

std::uint64_t length_of(DWORD high, DWORD low) {
    // Widened before the shift, since a 32-bit value cannot be shifted by 32. High 1 and low 5
    // make 4294967301.
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

void add_found(DirJob& job, const WIN32_FIND_DATAW& found) {
    const std::string name = from_wide(found.cFileName);
    if (is_walked_directory(found.dwFileAttributes, found.dwReserved0)) {
        job.add_entry(name, EntryKind::Dir);
    } else {
        job.add_entry(name, EntryKind::File, length_of(found.nFileSizeHigh, found.nFileSizeLow));
    }
}

}  // namespace

namespace system_listing {

// One call per batch of entries, each with its kind and length: no metadata call per file.
void read_entries(DirJob& job, std::vector<char>& /*buffer*/, HandleBatch& /*handles*/) {
    std::wstring path =
        job.parent ? child_path(job.parent->handle.path(), job.name) : long_path(job.name);
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        FindFirstFileExW(child_path(path, "*").c_str(), FindExInfoBasic, &found,
                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return;  // cannot be listed: it simply stays empty
    // The opening call has already filled found, so that entry is added before the next is
    // fetched.
    do {
        add_found(job, found);
    } while (FindNextFileW(search, &found));
    // Taken before FindClose, which may change the last error. After a failure midway, the entries
    // already added stay beside read_error.
    const DWORD error = GetLastError();
    if (error != ERROR_NO_MORE_FILES) job.read_error = static_cast<int>(error);
    FindClose(search);
    job.handle.adopt(std::move(path));
}

void read_metadata(const DirJob& job, DirEntry& entry) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    const std::wstring path = child_path(job.handle.path(), job.entry_name(entry));
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        entry.kind = EntryKind::Failed;
        // For a Failed entry the value holds the error code, not a length.
        entry.value = GetLastError();
        return;
    }
    const bool dir = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                     (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    if (entry.kind == EntryKind::Unknown && dir) {
        entry.kind = EntryKind::Dir;
        return;
    }
    entry.kind = EntryKind::File;
    entry.value = length_of(data.nFileSizeHigh, data.nFileSizeLow);
}

// A walk holds paths, not open handles, between listing a directory and opening its children.
void allow_many_handles() {}

bool may_open_early(std::string_view /*root_path*/) {
    return false;
}

}  // namespace system_listing
}  // namespace tarvok
