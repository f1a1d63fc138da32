#include "dir_listing.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "utf8.hpp"

namespace tarvok {
namespace {

constexpr int OPEN_FLAGS = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr int OPEN_RETRIES = 1000;

bool is_hidden(std::string_view name) {
    return name.front() == '.' && is_valid_utf8(name);
}

// Subdirectories are opened relative to their parent's handle, so paths of any length work and
// a link put in a directory's place is never followed. The root is the user's own choice and
// is followed like any path they type.
int open_dir(const DirJob& job) {
    for (int attempt = 0;; ++attempt) {
        const int fd = job.parent
                           ? ::openat(job.parent->get(), job.name.c_str(), OPEN_FLAGS | O_NOFOLLOW)
                           : ::open(job.name.c_str(), OPEN_FLAGS);
        if (fd >= 0) return fd;
        const int error = errno;
        const bool out_of_handles = error == EMFILE || error == ENFILE;
        if (error != EINTR && (!out_of_handles || attempt == OPEN_RETRIES)) return -1;
        // Handles come free as other directories finish; waiting beats losing this one.
        if (out_of_handles) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void add_name(DirJob& job, std::string_view name, unsigned char type) {
    DirEntry entry;
    entry.name_offset = static_cast<std::uint32_t>(job.names.size());
    entry.name_length = static_cast<std::uint32_t>(name.size());
    if (type == DT_DIR) {
        entry.kind = EntryKind::Dir;
    } else if (type == DT_UNKNOWN) {
        entry.kind = EntryKind::Unknown;
    }
    job.names.append(name);
    job.names.push_back('\0');
    job.entries.push_back(entry);
    if (!job.lossy_names && !is_valid_utf8(name)) job.lossy_names = true;
}

void read_names(DirJob& job, int fd, std::vector<char>& buffer) {
    while (true) {
        const ssize_t got = ::getdents64(fd, buffer.data(), buffer.size());
        if (got == 0) return;
        if (got < 0) {
            if (errno == EINTR) continue;
            job.read_error = errno;
            return;
        }
        for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
            const auto* record = reinterpret_cast<const dirent64*>(buffer.data() + at);
            at += record->d_reclen;
            const std::string_view name(record->d_name);
            if (!is_hidden(name)) add_name(job, name, record->d_type);
        }
    }
}

void sort_and_number(DirJob& job) {
    std::sort(job.entries.begin(), job.entries.end(), [&job](const DirEntry& a, const DirEntry& b) {
        return job.entry_name(a) < job.entry_name(b);  // byte-wise: char_traits compares unsigned
    });
    std::uint64_t slots = 0;
    for (DirEntry& entry : job.entries) {
        if (entry.kind == EntryKind::Dir || entry.kind == EntryKind::Unknown) entry.value = slots++;
    }
    job.subdirs.resize(static_cast<std::size_t>(slots));
}

void read_metadata(const DirJob& job, DirEntry& entry, int fd) {
    struct stat st {};
    if (::fstatat(fd, job.names.data() + entry.name_offset, &st, AT_SYMLINK_NOFOLLOW) != 0) {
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

}  // namespace

DirFd::~DirFd() {
    if (fd_ >= 0) ::close(fd_);
}

void DirJob::release_listing() {
    std::string().swap(names);
    std::vector<DirEntry>().swap(entries);
    std::vector<std::shared_ptr<DirJob>>().swap(subdirs);
}

void list_directory(DirJob& job, std::vector<char>& buffer) {
    const int fd = open_dir(job);
    job.parent.reset();
    if (fd < 0) return;  // cannot be listed: the directory simply stays empty
    read_names(job, fd, buffer);
    sort_and_number(job);
    job.chunk_count = (job.entries.size() + CHUNK_ENTRIES - 1) / CHUNK_ENTRIES;
    if (job.chunk_count == 0) {
        ::close(fd);
        return;
    }
    job.fd = std::make_shared<DirFd>(fd);
    job.chunk_done = std::make_unique<std::atomic<bool>[]>(job.chunk_count);
    job.chunks_left.store(job.chunk_count, std::memory_order_relaxed);
}

std::vector<std::shared_ptr<DirJob>> stat_chunk(DirJob& job, std::size_t chunk) {
    const std::size_t begin = chunk * CHUNK_ENTRIES;
    const std::size_t end = std::min(job.entries.size(), begin + CHUNK_ENTRIES);
    const int fd = job.fd->get();
    std::vector<std::shared_ptr<DirJob>> found;
    for (std::size_t i = begin; i < end; ++i) {
        DirEntry& entry = job.entries[i];
        if (entry.kind == EntryKind::NeedsStat || entry.kind == EntryKind::Unknown) {
            read_metadata(job, entry, fd);
        }
        if (entry.kind != EntryKind::Dir) continue;
        auto child = std::make_shared<DirJob>();
        child->name = std::string(job.entry_name(entry));
        child->parent = job.fd;
        job.subdirs[static_cast<std::size_t>(entry.value)] = child;
        found.push_back(std::move(child));
    }
    return found;
}

}  // namespace tarvok
