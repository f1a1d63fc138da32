#include <io.h>
#include <windows.h>

#include <algorithm>

#include "file_system.hpp"
#include "long_path.hpp"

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

bool path_exists(const std::string& path) {
    return GetFileAttributesW(long_path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace tarvok
