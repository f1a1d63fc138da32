#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <utility>

#include "export/export_file.hpp"
#include "system/file_system.hpp"
#include "system/long_path.hpp"

namespace tarvok {
namespace {

constexpr int MOST_NAME_ATTEMPTS = 100;

std::error_code system_error(DWORD code) {
    return {static_cast<int>(code), std::system_category()};
}

std::error_code last_error() {
    return system_error(GetLastError());
}

HANDLE handle_of(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// A descriptor for write_some, in binary mode so that line ends are written as they are.
Expected<int, std::error_code> descriptor_of(HANDLE file) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd >= 0) return fd;
    CloseHandle(file);
    return system_error(ERROR_TOO_MANY_OPEN_FILES);
}

// The export file itself, for a folder where no file can be made beside it, opened without
// changing a byte of it (a missing one is created). OPEN_EXISTING, unlike CREATE_ALWAYS, takes
// a hidden or system file too; it is made a normal file, as a new export would be.
Expected<HANDLE, std::error_code> open_in_place(const std::wstring& path, bool& created) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    created = file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND;
    if (created) {
        file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (file == INVALID_HANDLE_VALUE) return last_error();
    FILE_BASIC_INFO normal{};  // times left at zero are left as they are
    normal.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(file, FileBasicInfo, &normal, sizeof normal)) {
        const DWORD code = GetLastError();
        CloseHandle(file);
        return system_error(code);
    }
    return file;
}

std::uint64_t file_size(HANDLE file) {
    LARGE_INTEGER size{};
    return GetFileSizeEx(file, &size) ? static_cast<std::uint64_t>(size.QuadPart) : 0;
}

}  // namespace

// Hidden and system files are replaced like any other; a read-only one is refused, as Windows'
// own programs refuse to save over it, and so is a folder. The new file is created with the
// folder's inherited permissions and normal attributes, which the rename keeps, and shared with
// no one while it is open: no other handle on it and no rename of it until it is complete. A
// link made to it all the same (wine allows one) is found by commit.
Expected<ExportFile, std::error_code> ExportFile::open(const std::string& path) {
    const std::wstring target = long_path(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
        return system_error(ERROR_ACCESS_DENIED);
    }
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < MOST_NAME_ATTEMPTS && error == ERROR_FILE_EXISTS; ++attempt) {
        std::string temporary = temporary_path_beside(path, random_name_part());
        const HANDLE file = CreateFileW(long_path(temporary).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            BY_HANDLE_FILE_INFORMATION made{};
            const bool alone = GetFileInformationByHandle(file, &made) &&
                               made.nNumberOfLinks <= 1 &&
                               (made.dwFileAttributes &
                                (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
            auto fd = descriptor_of(file);
            if (!fd) return fd.error();
            ExportFile opened(fd.value(), path, std::move(temporary));
            if (!alone) return make_error_code(ExportCheck::LINKED);
            opened.made_ = {made.dwVolumeSerialNumber,
                            (std::uint64_t{made.nFileIndexHigh} << 32) | made.nFileIndexLow, 0};
            return opened;
        }
        error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS) error = ERROR_FILE_EXISTS;
    }
    if (error != ERROR_ACCESS_DENIED) return system_error(error);
    bool created = false;
    auto file = open_in_place(target, created);
    if (!file) return file.error();
    const bool had_bytes = !created && file_size(file.value()) > 0;
    auto fd = descriptor_of(file.value());
    if (!fd) return fd.error();
    ExportFile opened(fd.value(), path, {});
    opened.in_place_ = true;
    opened.overwrites_earlier_ = had_bytes;
    return opened;
}

// Only room beyond the earlier export's end is asked for: an allocation below it would cut the
// file short at once.
std::error_code ExportFile::reserve(std::uint64_t size) {
    const HANDLE file = handle_of(fd_);
    if (!in_place_ || GetFileType(file) != FILE_TYPE_DISK || size <= file_size(file)) return {};
    FILE_ALLOCATION_INFO room{};
    room.AllocationSize.QuadPart = static_cast<LONGLONG>(size);
    if (SetFileInformationByHandle(file, FileAllocationInfo, &room, sizeof room)) return {};
    const DWORD code = GetLastError();
    // A file system that cannot reserve (wine answers that it is not implemented): the export
    // goes on, and if it fails after writing, its message says what was lost.
    if (code == ERROR_INVALID_PARAMETER || code == ERROR_NOT_SUPPORTED ||
        code == ERROR_INVALID_FUNCTION || code == ERROR_CALL_NOT_IMPLEMENTED) {
        return {};
    }
    return system_error(code);
}

std::error_code ExportFile::commit() {
    const int fd = std::exchange(fd_, -1);
    const HANDLE file = handle_of(fd);
    std::error_code error;
    // In place, an export shorter than the one it overwrote ends where it ends.
    if (in_place_ && GetFileType(file) == FILE_TYPE_DISK && !SetEndOfFile(file)) {
        error = last_error();
    }
    if (!error && !FlushFileBuffers(file)) error = last_error();
    BY_HANDLE_FILE_INFORMATION now{};
    if (!error && !in_place_ && GetFileInformationByHandle(file, &now) && now.nNumberOfLinks > 1) {
        error = make_error_code(ExportCheck::LINKED);
    }
    if (auto closed = close_file(fd); closed && !error) error = closed;
    if (error || in_place_) return error;
    // Write-through: the call returns once the rename is on the disk.
    if (!MoveFileExW(long_path(temporary_path_).c_str(), long_path(path_).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return last_error();
    }
    temporary_path_.clear();
    return {};
}

void ExportFile::discard() {
    if (fd_ >= 0) (void)close_file(std::exchange(fd_, -1));
    if (!temporary_path_.empty()) {
        DeleteFileW(long_path(std::exchange(temporary_path_, {})).c_str());
    }
}

}  // namespace tarvok
