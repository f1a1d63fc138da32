#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "export/export_file.hpp"
#include "system/file_system.hpp"

namespace tarvok {
namespace {

constexpr int MOST_NAME_ATTEMPTS = 100;

std::error_code last_error() {
    return {errno, std::system_category()};
}

// The folder `path` is in, as a path that opens it.
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// What is at `path` now, without following a link there.
std::optional<struct stat> existing(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    return info;
}

// The replaced file's owner and group where the system allows them (always for a file of the
// user's own), and its read and write permissions; never execute or set-id bits, which an
// export has no use for. Group permissions apply only with the group they were given to.
void take_access_of(int fd, const struct stat& replaced) {
    const bool group_kept = ::fchown(fd, replaced.st_uid, replaced.st_gid) == 0 ||
                            ::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid) == 0;
    mode_t mode = replaced.st_mode & 0666;
    if (!group_kept) mode &= ~static_cast<mode_t>(S_IRWXG);
    (void)::fchmod(fd, mode);
}

// The export file itself, created or emptied, for a folder where no file can be made beside
// it. A link there is refused rather than followed (someone else's folder could point it at
// the user's files), and a pipe with no reader fails at once instead of blocking the window.
Expected<int, std::error_code> open_in_place(const std::string& path) {
    while (true) {
        const int fd = ::open(
            path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
        if (fd >= 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        if (errno != EINTR) return last_error();
    }
}

}  // namespace

Expected<ExportFile, std::error_code> ExportFile::open(const std::string& path) {
    const std::optional<struct stat> replaced = existing(path);
    const bool replaces_file = replaced && S_ISREG(replaced->st_mode);
    if (replaced && S_ISDIR(replaced->st_mode))
        return std::error_code(EISDIR, std::system_category());
    // A file the user may not write is one they chose to keep: it stays, as writing over it
    // would have been refused.
    if (replaces_file && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 &&
        errno == EACCES) {
        return last_error();
    }
    // Readable by the owner alone until the replaced file's access is taken over.
    const mode_t mode = replaces_file ? 0600 : 0666;
    int error = EEXIST;
    for (int attempt = 0; attempt < MOST_NAME_ATTEMPTS && error == EEXIST; ++attempt) {
        std::string temporary = temporary_path_beside(path, random_name_part());
        // O_EXCL: never an existing file, and never through a link.
        const int fd = ::open(temporary.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
        if (fd >= 0) {
            if (replaces_file) take_access_of(fd, *replaced);
            return ExportFile(fd, path, std::move(temporary));
        }
        error = errno == EINTR ? EEXIST : errno;  // interrupted: another name, another try
    }
    if (error != EACCES && error != EPERM) return std::error_code(error, std::system_category());
    auto fd = open_in_place(path);
    if (!fd) return fd.error();
    return ExportFile(fd.value(), path, {});
}

std::error_code ExportFile::commit() {
    const int fd = std::exchange(fd_, -1);
    // Pipes and devices cannot be synchronised (EINVAL, EROFS); what they took is theirs.
    std::error_code error;
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) error = last_error();
    if (auto closed = close_file(fd); closed && !error) error = closed;
    if (error || in_place()) return error;
    if (::rename(temporary_path_.c_str(), path_.c_str()) != 0) return last_error();
    temporary_path_.clear();
    // The rename reaches the disk with the folder; the export is in place whether or not this
    // succeeds, so its failure is not the export's.
    const int folder = ::open(folder_of(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return {};
}

void ExportFile::discard() {
    if (fd_ >= 0) (void)close_file(std::exchange(fd_, -1));
    if (!temporary_path_.empty()) ::unlink(std::exchange(temporary_path_, {}).c_str());
}

}  // namespace tarvok
