#include <io.h>
#include <windows.h>

#include <algorithm>

#include "system/file_system.hpp"
#include "system/long_path.hpp"

namespace tarvok {
namespace {

std::error_code last_error() {
    return {static_cast<int>(GetLastError()), std::system_category()};
}

HANDLE handle_of(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

}  // namespace

Expected<std::size_t, std::error_code> write_some(int fd, const char* bytes, std::size_t size) {
    constexpr std::size_t MOST_PER_CALL = std::size_t{1} << 30;
    DWORD written = 0;
    const auto count = static_cast<DWORD>(std::min(size, MOST_PER_CALL));
    if (!WriteFile(handle_of(fd), bytes, count, &written, nullptr)) return last_error();
    return static_cast<std::size_t>(written);
}

std::error_code close_file(int fd) {
    // The data is in the system's hands once written; closing the handle can fail only for a
    // handle that is not open.
    if (_close(fd) != 0) return std::error_code(ERROR_INVALID_HANDLE, std::system_category());
    return {};
}

// The attributes answer for everything but a link or junction, and also for files no one may
// open, such as the paging file. They describe the link itself, though: a link is opened through
// to its target, so that one whose target is gone does not exist, as a typed path is read.
PathKind path_kind(const std::string& path) {
    const std::wstring wide = long_path(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        const HANDLE target =
            CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (target == INVALID_HANDLE_VALUE) return PathKind::Missing;
        BY_HANDLE_FILE_INFORMATION info{};
        const bool known = GetFileInformationByHandle(target, &info) != 0;
        CloseHandle(target);
        // The link is there and leads somewhere, but what it leads to is not told: a file.
        attributes = known ? info.dwFileAttributes : 0;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Directory : PathKind::Other;
}

bool path_exists(const std::string& path) {
    return path_kind(path) != PathKind::Missing;
}

}  // namespace tarvok
