#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <thread>

#include "system/call_watch.hpp"
#include "system/handle_batch_linux.hpp"
#include "system/mount_table_linux.hpp"
#include "system/usable_processors.hpp"
#include "walk/dir_job.hpp"
#include "walk/dir_reading.hpp"

namespace tarvok {
namespace {

constexpr std::size_t READ_BUFFER_BYTES = 64 * 1024;
constexpr int OPEN_RETRIES = 1000;
// A record's fixed part, a name of one byte and its terminator, rounded up to 8 bytes.
constexpr std::size_t MIN_RECORD = (offsetof(dirent64, d_name) + 2 + 7) / 8 * 8;
// Subdirectories opened ahead of their listing, at most, where the whole tree is local
// (is_local_tree): a small share of the descriptors any system allows a process, and some
// hundreds more than the pool reads ahead of the tree.
constexpr std::ptrdiff_t MOST_OPENED_EARLY = 512;
// Threads that may wait on the storage at once. A server answers each call after a round trip
// and many calls at a time, so the walk keeps many in flight, but no more than one client
// should ask of a shared server. A local disk's reads gain from a queue of some depth, to be
// ordered and merged, and beyond that only wait longer.
constexpr unsigned MOST_READERS_REMOTE = 64;
constexpr unsigned MOST_READERS_LOCAL = 32;
// Batches of early opens a reader skips, at most, after batches none of whose opens the caches
// could resolve; it tries again after each such pause, twice as long as the last.
constexpr unsigned MOST_BATCHES_SKIPPED = 64;

// The walk holds a descriptor per directory whose subdirectories are not yet opened, and some
// opened ahead of their listing: let the process hold as many as the system allows.
void allow_many_handles() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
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

// Returns how many calls it made.
std::size_t read_names(int fd, Listing& listing, std::vector<char>& buffer) {
    for (std::size_t calls = 1;; ++calls) {
        const ssize_t got = ::getdents64(fd, buffer.data(), buffer.size());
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

// Takes up to `wanted` from the walk's budget of early opens.
std::size_t claim(std::atomic<std::ptrdiff_t>& budget, std::size_t wanted) {
    std::ptrdiff_t left = budget.load(std::memory_order_relaxed);
    std::ptrdiff_t take = 0;
    do {
        take = std::min(left, static_cast<std::ptrdiff_t>(wanted));
        if (take <= 0) return 0;
    } while (!budget.compare_exchange_weak(left, left - take, std::memory_order_relaxed));
    return static_cast<std::size_t>(take);
}

}  // namespace

struct DirReader::State {
    State(std::shared_ptr<std::atomic<std::ptrdiff_t>> early_budget, bool batching, unsigned most)
        : budget(std::move(early_budget)),
          batch(batching),
          buffer(READ_BUFFER_BYTES),
          most_readers(most) {}

    // The root is the user's own choice and is followed like any path they type.
    int open_dir(const DirJob& job) {
        const DirJob* parent = job.place.parent.get();
        for (int attempt = 0;; ++attempt) {
            const int fd =
                parent != nullptr
                    ? ::openat(parent->handle.handle.fd(), job.place.name.data(), SUBDIR_OPEN_FLAGS)
                    : ::open(job.place.name.data(), SUBDIR_OPEN_FLAGS & ~O_NOFOLLOW);
            if (fd >= 0) return fd;
            const int error = errno;
            const bool out_of_handles = error == EMFILE || error == ENFILE;
            if (error != EINTR && (!out_of_handles || attempt == OPEN_RETRIES)) return -1;
            // Descriptors come free as other directories finish; waiting beats losing this one.
            // That wait is no sign of a slow storage, and more threads would only need more.
            if (out_of_handles) {
                batch.flush();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                waited_for_handles = true;
            }
        }
    }

    // Opens `children`, just found in `parent`, as far as the budget allows. One that fails or
    // is left over is opened through its parent when listed, which reports its error as it
    // always did.
    void open_early(const DirJob& parent, std::span<const std::shared_ptr<DirJob>> children) {
        // Where reading the entries waited on the storage, the subdirectories' names are not in
        // the caches either, and the batch's opens, which must not wait, would all fail.
        if (!batch.batching() || waited.value_or(false)) return;
        // Nor are they on a cold disk whose inodes come in with the first of them read: the
        // entries are then read from the caches, but the walk has looked up none of the
        // subdirectories, and an open that fails costs about as much as one that succeeds.
        if (batches_to_skip > 0) {
            --batches_to_skip;
            return;
        }
        const std::size_t granted = claim(*budget, children.size());
        if (granted == 0) return;
        names.clear();
        for (std::size_t i = 0; i < granted; ++i) names.push_back(children[i]->place.name.data());
        fds.assign(granted, -1);
        batch.open_at(parent.handle.handle.fd(), names, fds);
        std::size_t opened = 0;
        for (std::size_t i = 0; i < granted; ++i) {
            if (fds[i] >= 0) {
                children[i]->handle.handle.adopt(fds[i]);
                ++opened;
            } else {
                budget->fetch_add(1, std::memory_order_relaxed);
            }
        }
        last_pause = opened > 0 ? 0 : std::clamp(2 * last_pause, 1u, MOST_BATCHES_SKIPPED);
        batches_to_skip = last_pause;
    }

    std::shared_ptr<std::atomic<std::ptrdiff_t>> budget;  // shared by the walk's readers
    HandleBatch batch;
    std::vector<char> buffer;
    std::vector<const char*> names;
    std::vector<int> fds;
    CallWatch watch;
    std::optional<bool> waited;          // the last run of calls, if it made any
    std::optional<bool> entries_waited;  // the last read_entries that made calls
    bool waited_for_handles = false;
    // Early opens: the pause after the last batch none of whose opens succeeded, and what is
    // left of it.
    unsigned last_pause = 0;
    unsigned batches_to_skip = 0;
    unsigned most_readers;
};

DirReader::DirReader(std::string_view root_path, const ReadOptions& options) {
    allow_many_handles();
    const bool local = is_local_tree(root_path);
    std::ptrdiff_t budget = 0;
    if (options.most_opened_early) {
        budget = static_cast<std::ptrdiff_t>(*options.most_opened_early);
    } else if (local) {
        budget = MOST_OPENED_EARLY;
    }
    state_ = std::make_unique<State>(
        std::make_shared<std::atomic<std::ptrdiff_t>>(budget), options.batching,
        local ? local_readers_bound(MOST_READERS_LOCAL, usable_processors()) : MOST_READERS_REMOTE);
}

DirReader::DirReader(std::unique_ptr<State> state) : state_(std::move(state)) {}

DirReader::~DirReader() = default;

std::unique_ptr<DirReader> DirReader::for_another_thread() const {
    return std::unique_ptr<DirReader>(new DirReader(
        std::make_unique<State>(state_->budget, state_->batch.batching(), state_->most_readers)));
}

void DirReader::list(DirJob& job) {
    DirHandle& handle = job.handle.handle;
    std::size_t calls = 0;
    state_->waited_for_handles = false;
    state_->watch.start();
    if (handle.is_open()) {
        state_->budget->fetch_add(1, std::memory_order_relaxed);  // opened early: now listed
    } else {
        const int fd = state_->open_dir(job);
        ++calls;
        if (fd >= 0) handle.adopt(fd);
    }
    // One that cannot be opened is left without entries.
    if (handle.is_open()) calls += read_names(handle.fd(), job.listing, state_->buffer);
    state_->waited = state_->watch.waited(calls) && !state_->waited_for_handles;
}

std::size_t DirReader::read_entries(DirJob& job, std::size_t begin, std::size_t end,
                                    std::vector<std::shared_ptr<DirJob>>& found,
                                    RecyclingPool& jobs) {
    const std::size_t first_found = found.size();
    const int fd = job.handle.handle.fd();
    // The run of calls alone is watched: what follows may wait on a lock of the walk's own.
    std::size_t calls = 0;
    state_->watch.start();
    for (std::size_t i = begin; i < end; ++i) {
        DirEntry& entry = job.listing.entries[i];
        if (entry.kind == EntryKind::NeedsStat || entry.kind == EntryKind::Unknown) {
            read_metadata(fd, job.listing, entry);
            ++calls;
        }
    }
    state_->waited.reset();
    if (calls > 0) state_->waited = state_->entries_waited = state_->watch.waited(calls);
    std::size_t files = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const EntryKind kind = job.listing.entries[i].kind;
        files += kind == EntryKind::File;
        if (kind == EntryKind::Dir) found.push_back(make_subdirectory(job, i, jobs));
    }
    state_->open_early(job, std::span(found).subspan(first_found));
    return files;
}

void DirReader::close(DirHandle& handle) {
    state_->batch.close_later(handle.release());
}

std::optional<bool> DirReader::waited() const {
    return state_->waited;
}

std::optional<bool> DirReader::entries_waited() const {
    return state_->entries_waited;
}

unsigned DirReader::most_readers() const {
    return state_->most_readers;
}

}  // namespace tarvok
