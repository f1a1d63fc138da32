#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <thread>

#include "dir_listing.hpp"

namespace tarvok {

namespace {

constexpr int OPEN_FLAGS = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr int OPEN_RETRIES = 1000;
// A record's fixed part, a name of one byte and its terminator, rounded up to 8 bytes.
constexpr std::size_t MIN_RECORD = (offsetof(dirent64, d_name) + 2 + 7) / 8 * 8;

// Subdirectories are opened relative to their parent's handle, so paths of any length work and
// a link put in a directory's place is never followed. The root is the user's own choice and
// is followed like any path they type.
int open_dir(const DirJob& job) {
    for (int attempt = 0;; ++attempt) {
        const int fd =
            job.parent ? ::openat(job.parent->handle.fd(), job.name.data(), OPEN_FLAGS | O_NOFOLLOW)
                       : ::open(job.name.data(), OPEN_FLAGS);
        if (fd >= 0) return fd;
        const int error = errno;
        const bool out_of_handles = error == EMFILE || error == ENFILE;
        if (error != EINTR && (!out_of_handles || attempt == OPEN_RETRIES)) return -1;
        // Handles come free as other directories finish; waiting beats losing this one.
        if (out_of_handles) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

EntryKind kind_of(unsigned char type) {
    if (type == DT_DIR) return EntryKind::Dir;
    if (type == DT_UNKNOWN) return EntryKind::Unknown;
    return EntryKind::NeedsStat;
}

}  // namespace

namespace system_listing {

void read_entries(DirJob& job, std::vector<char>& buffer) {
    const int fd = open_dir(job);
    if (fd < 0) return;  // cannot be listed: the directory simply stays empty
    job.handle.adopt(fd);
    while (true) {
        const ssize_t got = ::getdents64(fd, buffer.data(), buffer.size());
        if (got == 0) return;
        if (got < 0) {
            if (errno == EINTR) continue;
            job.read_error = errno;
            return;
        }
        // Every record takes at least MIN_RECORD bytes and more than its name: room for that
        // many entries and names is enough without a first pass to measure them.
        const auto bytes = static_cast<std::size_t>(got);
        job.reserve(bytes / MIN_RECORD, bytes);
        for (std::size_t at = 0; at < bytes;) {
            const auto* record = reinterpret_cast<const dirent64*>(buffer.data() + at);
            at += record->d_reclen;
            job.add_entry(record->d_name, kind_of(record->d_type));
        }
    }
}

void read_metadata(const DirJob& job, DirEntry& entry) {
    struct stat st;  // filled by the call, so not cleared first
    const char* name = job.names.data() + entry.name_offset;
    if (::fstatat(job.handle.fd(), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        entry.kind = EntryKind::Failed;
        entry.value = static_cast<std::uint64_t>(errno);
        return;
    }
    if (entry.kind == EntryKind::Unknown && S_ISDIR(st.st_mode)) {
        entry.kind = EntryKind::Dir;
        return;
    }
    entry.kind = EntryKind::File;
    entry.value = static_cast<std::uint64_t>(st.st_size);
}

void allow_many_handles() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace system_listing
}  // namespace tarvok
