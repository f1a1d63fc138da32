#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>

#include "export/export_file.hpp"
#include "system/file_system.hpp"

namespace tarvok {
namespace {

constexpr int MOST_NAME_ATTEMPTS = 100;

std::error_code last_error() {
    return {errno, std::system_category()};
}

std::error_code system_error(int error_number) {
    return {error_number, std::system_category()};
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

struct Made {
    int fd;
    std::string path;
};

// A new file under a hidden name beside `path`, made by this call: O_EXCL never opens an
// existing file nor goes through a link, whoever planted it. `mode` less the umask.
Expected<Made, std::error_code> create_beside(const std::string& path, mode_t mode) {
    int error = EEXIST;
    for (int attempt = 0; attempt < MOST_NAME_ATTEMPTS && error == EEXIST; ++attempt) {
        std::string temporary = temporary_path_beside(path, random_name_part());
        const int fd =
            ::open(temporary.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC, mode);
        if (fd >= 0) return Made{fd, std::move(temporary)};
        error = errno == EINTR ? EEXIST : errno;  // interrupted: another name, another try
    }
    return system_error(error);
}

// The read and write bits the new file takes from the file it replaces once complete, with
// that file's group (and, for another user's file, its owner) given to it now, or none where
// that file's bits were chosen for someone the new file cannot belong to. A file of the user's
// own: its group where the system allows, else without the group's bits. Another user's file:
// only where the system lets the user keep its owner (as root).
std::optional<mode_t> take_owner_of(int fd, const struct stat& replaced) {
    const mode_t mode = replaced.st_mode & 0666;
    if (replaced.st_uid != ::geteuid()) {
        if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0) return std::nullopt;
        return mode;
    }
    if (::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid) != 0) {
        return mode & ~static_cast<mode_t>(S_IRWXG);
    }
    return mode;
}

void remove_made(const Made& made) {
    (void)close_file(made.fd);
    ::unlink(made.path.c_str());
}

// The new file beside `path`, and the permission bits it takes once complete (none: it keeps
// those it was created with).
struct Beside {
    Made made;
    std::optional<mode_t> mode_at_commit;
};

Expected<Beside, std::error_code> make_beside(const std::string& path,
                                              const std::optional<struct stat>& replaced) {
    if (replaced && S_ISREG(replaced->st_mode)) {
        // Private until it is known whose the file will be, and until it is complete.
        auto made = create_beside(path, 0600);
        if (!made) return made.error();
        if (auto mode = take_owner_of(made.value().fd, *replaced)) {
            return Beside{std::move(made.value()), mode};
        }
        remove_made(made.value());
    }
    auto made = create_beside(path, 0666);
    if (!made) return made.error();
    return Beside{std::move(made.value()), std::nullopt};
}

// The export file itself, for a folder where no file can be made beside it, opened without
// changing a byte of it (a missing one is created). A link there is refused rather than
// followed (someone else's folder could point it at the user's files), and a pipe with no
// reader fails at once instead of blocking the window.
Expected<int, std::error_code> open_in_place(const std::string& path, bool& created) {
    int error = ENOENT;
    for (int attempt = 0; attempt < MOST_NAME_ATTEMPTS; ++attempt) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        created = fd < 0 && errno == ENOENT;
        if (created) {
            fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0666);
        }
        if (fd >= 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        error = errno;
        // Interrupted, or made or removed meanwhile: another try.
        if (error != EINTR && error != EEXIST && error != ENOENT) break;
    }
    return system_error(error);
}

}  // namespace

Expected<ExportFile, std::error_code> ExportFile::open(const std::string& path) {
    const std::optional<struct stat> replaced = existing(path);
    if (replaced && S_ISDIR(replaced->st_mode)) return system_error(EISDIR);
    // A file the user may not write is one they chose to keep: it stays, as writing over it
    // would have been refused.
    if (replaced && S_ISREG(replaced->st_mode) &&
        ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES) {
        return last_error();
    }
    auto beside = make_beside(path, replaced);
    if (!beside) {
        const int error = beside.error().value();
        if (error != EACCES && error != EPERM) return beside.error();
        bool created = false;
        auto fd = open_in_place(path, created);
        if (!fd) return fd.error();
        ExportFile file(fd.value(), path, {});
        file.in_place_ = true;
        struct stat info {};
        file.overwrites_earlier_ = !created && ::fstat(fd.value(), &info) == 0 &&
                                   S_ISREG(info.st_mode) && info.st_size > 0;
        return file;
    }
    ExportFile file(beside.value().made.fd, path, std::move(beside.value().made.path));
    file.mode_at_commit_ = beside.value().mode_at_commit;
    struct stat made {};
    if (::fstat(file.fd_, &made) != 0) return last_error();
    // What O_EXCL made is a regular file of one name; a file system that says otherwise is not
    // to be trusted with the export.
    if (!S_ISREG(made.st_mode) || made.st_nlink > 1) return make_error_code(ExportCheck::LINKED);
    file.made_ = {made.st_dev, made.st_ino, made.st_uid};
    return file;
}

std::error_code ExportFile::reserve(std::uint64_t size) {
    struct stat info {};
    if (!in_place_ || size == 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return {};
    // The file size limit stops a write, not a reservation: it is checked here.
    rlimit limit{};
    if (size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) ||
        (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
         size > limit.rlim_cur)) {
        return system_error(EFBIG);
    }
    // The blocks beyond the earlier export's end are reserved without making it longer.
    while (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) != 0) {
        if (errno == EINTR) continue;
        // Not every file system can reserve (FUSE and NFS servers without it, FAT before 4.x):
        // the export goes on, and if it fails after writing, its message says what was lost.
        if (errno == EOPNOTSUPP || errno == ENOSYS) return {};
        return last_error();
    }
    return {};
}

std::error_code ExportFile::commit() {
    const int fd = std::exchange(fd_, -1);
    std::error_code error;
    struct stat info {};
    if (in_place_) {
        // An export shorter than the one it overwrote ends where it ends.
        const off_t end = ::lseek(fd, 0, SEEK_CUR);
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && end >= 0 &&
            ::ftruncate(fd, end) != 0) {
            error = last_error();
        }
    } else if (mode_at_commit_) {
        (void)::fchmod(fd, static_cast<mode_t>(*mode_at_commit_));
    }
    // Pipes and devices cannot be synchronised (EINVAL, EROFS); what they took is theirs.
    if (!error && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) error = last_error();
    if (!error && !in_place_) {
        // Its hidden name must still be its own and its only one: in a folder others may
        // write, they could have swapped the file under that name, or linked it elsewhere.
        struct stat named {};
        if (::fstat(fd, &info) != 0) {
            error = last_error();
        } else if (::lstat(temporary_path_.c_str(), &named) != 0 || named.st_dev != made_.device ||
                   named.st_ino != made_.number || info.st_uid != made_.owner) {
            temporary_path_.clear();  // what is there now is not the export's to remove
            error = make_error_code(ExportCheck::REPLACED);
        } else if (info.st_nlink > 1) {
            error = make_error_code(ExportCheck::LINKED);
        }
    }
    if (auto closed = close_file(fd); closed && !error) error = closed;
    if (error || in_place_) return error;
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
