// listing_bench FOLDER [RUNS]: the two ways Windows lists a tree, taking turns, one thread each:
//   find   FindFirstFileExW (FindExInfoBasic, FIND_FIRST_EX_LARGE_FETCH) on full \\?\ paths,
//          which is what the scan uses
//   nt     NtQueryDirectoryFile on handles opened relative to their parent with NtOpenFile
// Both read names, kinds and lengths and skip links, as the scan does; each prints its entry
// count, total length and median seconds.
#include <windows.h>
// After windows.h, which it needs.
#include <winternl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "system/file_attributes.hpp"
#include "system/long_path.hpp"

// Walks the same tree by path and by handle, adding what each walk meets to its own totals, so
// that the two printed results can be compared. Both walkers finish listing a folder before they
// descend, keeping its subfolder names in a local vector meanwhile. The main function opens the
// root once for the handle walk, then alternates the walks, clearing the totals before each pair
// and storing each duration. The printed counts are therefore those of the last run, while the
// seconds come from all runs.
extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE, HANDLE, PVOID, PVOID, PIO_STATUS_BLOCK,
                                               PVOID, ULONG, FILE_INFORMATION_CLASS, BOOLEAN,
                                               PUNICODE_STRING, BOOLEAN);

namespace {

// The walkers only add to these, so the caller clears them before each run. Directories that are
// descended into count as entries but add no bytes.
struct Totals {
    unsigned long long entries = 0;
    unsigned long long bytes = 0;
};

bool is_dot(const wchar_t* name, std::size_t length) {
    return (length == 1 && name[0] == L'.') || (length == 2 && name[0] == L'.' && name[1] == L'.');
}

void walk_find(const std::wstring& path, Totals& totals) {
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        FindFirstFileExW((path + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                         nullptr, FIND_FIRST_EX_LARGE_FETCH);
    // A folder that cannot be listed adds nothing, and the walk goes on with its siblings.
    if (search == INVALID_HANDLE_VALUE) return;
    std::vector<std::wstring> subdirs;
    do {
        if (is_dot(found.cFileName, wcslen(found.cFileName))) continue;
        ++totals.entries;
        // For a reparse point, dwReserved0 holds its tag.
        if (tarvok::is_walked_directory(found.dwFileAttributes, found.dwReserved0)) {
            subdirs.push_back(path + L"\\" + found.cFileName);
        } else {
            // The high half is widened before the shift, since a 32-bit value cannot be shifted by
            // 32: high 1 and low 5 give 4294967301.
            totals.bytes +=
                (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        }
    } while (FindNextFileW(search, &found));
    // Closed before the descent, so that one search handle is open at a time however deep the tree
    // is.
    FindClose(search);
    for (const std::wstring& sub : subdirs) walk_find(sub, totals);
}

HANDLE open_relative(HANDLE parent, const std::wstring& name) {
    UNICODE_STRING text{};
    text.Buffer = const_cast<wchar_t*>(name.c_str());
    // Length is in bytes without a terminator: a three-letter name gives 6.
    text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    text.MaximumLength = text.Length;
    OBJECT_ATTRIBUTES attributes{};
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, parent, nullptr);
    IO_STATUS_BLOCK status{};
    HANDLE handle = nullptr;
    constexpr ULONG OPTIONS = 0x1 /* FILE_DIRECTORY_FILE */ | 0x20 /* SYNCHRONOUS_IO_NONALERT */ |
                              0x4000 /* FILE_OPEN_FOR_BACKUP_INTENT */;
    const NTSTATUS result =
        NtOpenFile(&handle, FILE_LIST_DIRECTORY | SYNCHRONIZE, &attributes, &status,
                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPTIONS);
    // Negative NTSTATUS values are warnings or errors; the caller skips the folder on null and
    // closes the handle otherwise.
    return result >= 0 ? handle : nullptr;
}

// The caller keeps ownership of the handle, which stays open during the descent because children
// are opened relative to it. One handle per level is thus open at once.
void walk_nt(HANDLE dir, std::vector<char>& buffer, Totals& totals) {
    std::vector<std::wstring> subdirs;
    IO_STATUS_BLOCK status{};
    // The root's handle is listed once per run: each run restarts its listing.
    for (BOOLEAN restart = TRUE;
         NtQueryDirectoryFile(dir, nullptr, nullptr, nullptr, &status, buffer.data(),
                              static_cast<ULONG>(buffer.size()),
                              static_cast<FILE_INFORMATION_CLASS>(2) /* Full */, FALSE, nullptr,
                              restart) >= 0;
         restart = FALSE) {
        // Entries are chained by byte offsets from each entry's own start; an offset of 0 marks
        // the last one in this batch.
        for (std::size_t at = 0;;) {
            const auto* info =
                reinterpret_cast<const FILE_FULL_DIR_INFORMATION*>(buffer.data() + at);
            // FileNameLength counts bytes and the name has no terminator, so the length must go
            // with it everywhere.
            const std::size_t length = info->FileNameLength / sizeof(wchar_t);
            if (!is_dot(info->FileName, length)) {
                ++totals.entries;
                // For a reparse point the EaSize field holds its tag.
                if (tarvok::is_walked_directory(info->FileAttributes, info->EaSize)) {
                    subdirs.emplace_back(info->FileName, length);
                } else {
                    totals.bytes += static_cast<unsigned long long>(info->EndOfFile.QuadPart);
                }
            }
            if (info->NextEntryOffset == 0) break;
            at += info->NextEntryOffset;
        }
    }
    for (const std::wstring& sub : subdirs) {
        if (const HANDLE child = open_relative(dir, sub)) {
            // The child overwrites the shared buffer, which is harmless here: this folder's
            // listing has ended and its names were copied.
            walk_nt(child, buffer, totals);
            CloseHandle(child);
        }
    }
}

double seconds_of(auto&& walk) {
    const auto start = std::chrono::steady_clock::now();
    walk();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // With an even count this is the upper of the two middle values: of four, the third smallest.
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: listing_bench FOLDER [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::wstring root = tarvok::long_path(argv[1]);
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory.
    const HANDLE root_handle =
        CreateFileW(root.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (root_handle == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    std::vector<double> find_times;
    std::vector<double> nt_times;
    Totals find_totals;
    Totals nt_totals;
    std::vector<char> buffer(64 * 1024);
    for (int run = 0; run < runs; ++run) {
        find_totals = {};
        nt_totals = {};
        find_times.push_back(seconds_of([&] { walk_find(root, find_totals); }));
        nt_times.push_back(seconds_of([&] { walk_nt(root_handle, buffer, nt_totals); }));
    }
    std::printf("find entries=%llu bytes=%llu seconds=%.3f\n", find_totals.entries,
                find_totals.bytes, median(find_times));
    std::printf("nt   entries=%llu bytes=%llu seconds=%.3f\n", nt_totals.entries, nt_totals.bytes,
                median(nt_times));
    return 0;
}
