#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "dir_listing.hpp"
#include "mount_table_linux.hpp"

namespace tarvok {

namespace {

constexpr int OPEN_RETRIES = 1000;
// A record's fixed part, a name of one byte and its terminator, rounded up to 8 bytes.
constexpr std::size_t MIN_RECORD = (offsetof(dirent64, d_name) + 2 + 7) / 8 * 8;

// The root is the user's own choice and is followed like any path they type.
int open_dir(const DirJob& job, HandleBatch& handles) {
    for (int attempt = 0;; ++attempt) {
        const int fd = job.parent
                           ? ::openat(job.parent->handle.fd(), job.name.data(), SUBDIR_OPEN_FLAGS)
                           : ::open(job.name.data(), SUBDIR_OPEN_FLAGS & ~O_NOFOLLOW);
        if (fd >= 0) return fd;
        const int error = errno;
        const bool out_of_handles = error == EMFILE || error == ENFILE;
        if (error != EINTR && (!out_of_handles || attempt == OPEN_RETRIES)) return -1;
        // Handles come free as other directories finish; waiting beats losing this one.
        if (out_of_handles) {
            handles.flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

// The length of a record's name, found in one load rather than byte by byte: the kernel pads
// every record to 8 bytes just past the name's terminator, so the terminator is the first zero
// byte of the record's last 8 that lies in the name's field.
std::size_t name_length(const dirent64& record) {
    constexpr std::size_t NAME_AT = offsetof(dirent64, d_name);
    const std::size_t last_word = record.d_reclen - sizeof(std::uint64_t);
    std::uint64_t word = 0;
    std::memcpy(&word, reinterpret_cast<const char*>(&record) + last_word, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    if (last_word < NAME_AT) word |= (std::uint64_t{1} << (8 * (NAME_AT - last_word))) - 1;
    const std::uint64_t zero_bytes =
        (word - 0x0101010101010101) & ~word & 0x8080808080808080;  // lowest one is exact
    if (zero_bytes == 0) return std::strlen(record.d_name);        // padded otherwise: never seen
    return last_word + static_cast<std::size_t>(std::countr_zero(zero_bytes)) / 8 - NAME_AT;
}

EntryKind kind_of(unsigned char type) {
    if (type == DT_DIR) return EntryKind::Dir;
    if (type == DT_UNKNOWN) return EntryKind::Unknown;
    return EntryKind::NeedsStat;
}

}  // namespace

namespace system_listing {

void read_entries(DirJob& job, std::vector<char>& buffer, HandleBatch& handles) {
    if (!job.handle.is_open()) {
        const int fd = open_dir(job, handles);
        if (fd < 0) return;  // cannot be listed: the directory simply stays empty
        job.handle.adopt(fd);
    }
    const int fd = job.handle.fd();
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
            job.add_entry({record->d_name, name_length(*record)}, kind_of(record->d_type));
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

// Network and user-space file systems answer an open from a server or a process, and virtual
// ones may compute it: only the local ones below are let open early.
bool may_open_early(std::string_view root_path) {
    constexpr std::array<decltype(statfs::f_type), 5> LOCAL{
        EXT4_SUPER_MAGIC, XFS_SUPER_MAGIC, BTRFS_SUPER_MAGIC, TMPFS_MAGIC, F2FS_SUPER_MAGIC};
    const std::unique_ptr<char, decltype(&std::free)> canonical(
        ::realpath(std::string(root_path).c_str(), nullptr), &std::free);
    struct statfs fs {};
    if (!canonical || ::statfs(canonical.get(), &fs) != 0) return false;
    if (std::find(LOCAL.begin(), LOCAL.end(), fs.f_type) == LOCAL.end()) return false;
    // Another file system mounted below could be any of the others.
    std::ifstream mounts("/proc/self/mountinfo");
    if (!mounts) return false;
    const std::string table(std::istreambuf_iterator<char>(mounts), {});
    return !table.empty() && !has_mount_below(table, canonical.get());
}

}  // namespace system_listing
}  // namespace tarvok
