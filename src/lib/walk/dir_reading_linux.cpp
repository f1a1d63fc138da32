#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>

#include "walk/dir_job.hpp"
#include "walk/dir_reading.hpp"

namespace tarvok {
namespace {

constexpr std::size_t READ_BUFFER_BYTES = 64 * 1024;
constexpr int OPEN_RETRIES = 1000;
// A record's fixed part, a name of one byte and its terminator, rounded up to 8 bytes.
constexpr std::size_t MIN_RECORD = (offsetof(dirent64, d_name) + 2 + 7) / 8 * 8;

// The walk holds a descriptor per directory whose subdirectories are not yet opened: let the
// process hold as many as the system allows.
bool allow_many_handles() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return false;
    limit.rlim_cur = limit.rlim_max;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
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

// Returns how many calls it made, calling `returned` after each.
template <class Returned>
std::size_t read_names(int fd, Listing& listing, std::vector<char>& buffer, Returned returned) {
    for (std::size_t calls = 1;; ++calls) {
        const ssize_t got = ::getdents64(fd, buffer.data(), buffer.size());
        returned();
        if (got == 0) return calls;
        if (got < 0) {
            if (errno == EINTR) continue;
            listing.read_error = errno;
            return calls;
        }
        // Every record takes at least MIN_RECORD bytes and more than its name: room for that
        // many entries and names is enough without a first pass to measure them.
        const auto bytes = static_cast<std::size_t>(got);
        listing.reserve(bytes / MIN_RECORD, bytes);
        for (std::size_t at = 0; at < bytes;) {
            const auto* record = reinterpret_cast<const dirent64*>(buffer.data() + at);
            at += record->d_reclen;
            listing.add({record->d_name, name_length(*record)}, kind_of(record->d_type));
        }
    }
}

void read_metadata(int fd, const Listing& listing, DirEntry& entry) {
    struct stat st;  // filled by the call, so not cleared first
    const char* name = listing.names.data() + entry.name_offset;
    if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        entry.kind = EntryKind::Failed;
        entry.error = static_cast<std::uint64_t>(errno);
        return;
    }
    if (entry.kind == EntryKind::Unknown && S_ISDIR(st.st_mode)) {
        entry.kind = EntryKind::Dir;
        return;
    }
    entry.kind = EntryKind::File;
    entry.length = static_cast<std::uint64_t>(st.st_size);
}

// The root is the user's own choice and is followed like any path they type. Returns the
// descriptor, or -1 with errno set; `waited_for_handles` tells whether it had to wait for one
// to come free.
int open_dir(const DirJob& job, const DirJob* parent, bool& waited_for_handles) {
    for (int attempt = 0;; ++attempt) {
        const int fd =
            parent != nullptr
                ? ::openat(parent->handle.handle.fd(), job.place.name.data(), SUBDIR_OPEN_FLAGS)
                : ::open(job.place.name.data(), SUBDIR_OPEN_FLAGS & ~O_NOFOLLOW);
        if (fd >= 0) return fd;
        const int error = errno;
        const bool out_of_handles = error == EMFILE || error == ENFILE;
        if (error != EINTR && (!out_of_handles || attempt == OPEN_RETRIES)) {
            errno = error;
            return -1;
        }
        // Descriptors come free as other directories finish; waiting beats losing this one.
        if (out_of_handles) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            waited_for_handles = true;
        }
    }
}

}  // namespace

DirReader::DirReader(std::atomic<std::uint64_t>& returned)
    : returned_(returned), buffer_(READ_BUFFER_BYTES) {
    [[maybe_unused]] static const bool raised_once = allow_many_handles();
}

std::size_t DirReader::list(DirJob& job, const DirJob* parent) {
    bool waited_for_handles = false;
    const int fd = open_dir(job, parent, waited_for_handles);
    count_return();
    std::size_t calls = 1;
    if (fd < 0) {
        job.listing.read_error = errno;  // left without entries
    } else {
        job.handle.handle.adopt(fd);
        calls += read_names(fd, job.listing, buffer_, [this] { count_return(); });
    }
    // That wait is no sign of a slow storage, and more threads would only need more.
    return waited_for_handles ? 0 : calls;
}

std::size_t DirReader::read_entries(DirJob& job, std::size_t begin, std::size_t end) {
    const int fd = job.handle.handle.fd();
    std::size_t calls = 0;
    for (std::size_t i = begin; i < end; ++i) {
        DirEntry& entry = job.listing.entries[i];
        if (entry.kind == EntryKind::NeedsStat || entry.kind == EntryKind::Unknown) {
            read_metadata(fd, job.listing, entry);
            count_return();
            ++calls;
        }
    }
    return calls;
}

}  // namespace tarvok
