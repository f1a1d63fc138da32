#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "system/file_system.hpp"

namespace tarvok {
namespace {

std::error_code last_error() {
    return {errno, std::system_category()};
}

}  // namespace

Expected<std::size_t, std::error_code> write_some(int fd, const char* bytes, std::size_t size) {
    while (true) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return last_error();
    }
}

std::error_code close_file(int fd) {
    // Linux releases the descriptor even when close is interrupted; retrying could close a
    // descriptor another thread has opened since.
    if (::close(fd) != 0 && errno != EINTR) return last_error();
    return {};
}

bool path_exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

PathKind path_kind(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return PathKind::Missing;
    return S_ISDIR(info.st_mode) ? PathKind::Directory : PathKind::Other;
}

}  // namespace tarvok
