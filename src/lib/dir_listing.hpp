#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dir_handle.hpp"
#include "dir_path.hpp"
#include "file_node.hpp"
#include "flag_wait.hpp"
#include "handle_batch.hpp"
#include "recycling_pool.hpp"

namespace tarvok {

enum class EntryKind : std::uint8_t {
    NeedsStat,  // a non-directory whose length is still to be read
    Unknown,    // the file system gave no type: one metadata call decides
    Dir,
    File,
    Failed,  // reading the metadata failed
};

struct DirEntry {
    // File: length; Failed: error number; Dir and Unknown: slot in `subdirs`.
    std::uint64_t value = 0;
    std::uint64_t prefix = 0;  // the name's first 8 bytes as a number that orders as they do
    std::uint32_t name_offset = 0;
    std::uint16_t name_length = 0;  // names are at most a few hundred bytes on any system
    EntryKind kind = EntryKind::NeedsStat;
};

// Metadata is read in chunks of this many entries so that several threads can share one wide
// directory and the consumer can start on its first entries before the last are read.
inline constexpr std::size_t CHUNK_ENTRIES = 256;

struct DirJob;

// The storage of one listing, handed from a directory the consumer is done with to the next one
// listed: most directories then allocate nothing for it, and the thread building the tree does
// not free, one block at a time, what the pool's threads allocated.
struct ListingStorage {
    std::string names;
    std::vector<DirEntry> entries;
    std::vector<std::shared_ptr<DirJob>> subdirs;
};

// One directory of a walk: how to open it, and its listing once read. The listing (names,
// entries, subdirs) is written by the thread that claims it before `listed` is raised; each
// chunk's entries and subdirectories are written before that chunk's flag is raised.
//
// A subdirectory holds its parent until it is open, for its own name, which stays in the
// parent's listing, and for the parent's handle unless it was opened early (HandleBatch), as
// one whose handle is open before it is listed was. The parent holds its subdirectories in
// `subdirs` too; every directory of a walk is listed before the walk ends, which undoes each
// such pair.
struct DirJob : std::enable_shared_from_this<DirJob> {
    // Raw bytes followed by a NUL, until this one is open; for the root, the whole root path.
    std::string_view name;
    DirPath path;                       // as text, as the tree shows it; only once it has entries
    std::shared_ptr<DirJob> parent;     // null for the root; dropped once this one is open
    std::uint32_t index_in_parent = 0;  // of its entry in the parent's sorted listing

    // Open while the listing reads metadata or a subdirectory remains to be opened: one use for
    // the chunks together and one for each such subdirectory, the last to finish closes it.
    DirHandle handle;
    std::atomic<std::uint32_t> handle_uses{0};
    std::string names;  // raw names, each followed by a NUL
    std::vector<DirEntry> entries;
    std::vector<std::shared_ptr<DirJob>> subdirs;
    int read_error = 0;        // error number of a failed read after the directory was opened
    bool lossy_names = false;  // some name is not valid UTF-8, so two may read the same
    // A directory read in one chunk, with plain names and no entry that failed, also gets its
    // children as the tree keeps them from the thread that read them, while they are in its
    // cache; a directory of files alone gets them measured and ordered too (`built_settled`).
    // Written before that chunk's flag is raised. A directory of files alone read in several
    // chunks gets the same once they are all read, from the consumer's thread.
    ChildList built_list;
    std::uint64_t built_size = 0;
    bool built_settled = false;

    // A listing of files alone, with plain names, is left unsorted until its lengths are read
    // and is then ordered once, by size (order_by_size), as its list keeps it. Whoever takes
    // its entries one by one orders it by name first (order_by_name).
    bool by_size = false;
    std::uint32_t last_by_name = 0;  // with `by_size`: the entry that comes last by name

    std::size_t chunk_count = 0;
    WaitFlag first_chunk_done;  // most directories have one chunk: it needs no allocation
    std::unique_ptr<WaitFlag[]> later_chunks_done;
    std::atomic<std::size_t> next_chunk{0};
    std::atomic<std::size_t> chunks_left{0};
    std::atomic<bool> claimed{false};
    WaitFlag listed;

    [[nodiscard]] WaitFlag& chunk_done(std::size_t chunk) {
        return chunk == 0 ? first_chunk_done : later_chunks_done[chunk - 1];
    }
    [[nodiscard]] std::string_view entry_name(const DirEntry& e) const {
        return {names.data() + e.name_offset, e.name_length};
    }
    // The name of the entry that comes last in name order, as the walk meets them.
    [[nodiscard]] std::string_view last_name() const {
        return entry_name(by_size ? entries[last_by_name] : entries.back());
    }
    // Room for `count` more entries whose names take `name_bytes` bytes.
    void reserve(std::size_t count, std::size_t name_bytes);
    // Adds an entry the listing found, unless it is hidden; `value` as in DirEntry, for a
    // listing that gives lengths with the names. The byte after `entry_name` is its NUL, as
    // the systems and std::string give names.
    void add_entry(std::string_view entry_name, EntryKind kind, std::uint64_t value = 0);
    // Moves the listing out once the consumer is done with it, emptied but keeping its room.
    [[nodiscard]] ListingStorage give_up_listing();
    // Lists into storage another directory gave up.
    void reuse(ListingStorage&& storage);
    // Ends one use of the handle (see `handle_uses`); the last closes it through `handles`.
    void release_handle(HandleBatch& handles);
};

// Opens the directory, reads every name (hidden ones skipped before any metadata call), sorts
// them byte-wise, unless they are to be ordered by size (see DirJob::by_size), and prepares
// the chunks. `buffer` is scratch space owned by the caller; `handles` the calling thread's.
void list_directory(DirJob& job, std::vector<char>& buffer, HandleBatch& handles);

// Orders a listing left for its sizes, once they are read and no entry failed: largest first,
// equal sizes by name: the order of its directory in the tree.
void order_by_size(DirJob& job);
// Puts a listing left for its sizes back in name order.
void order_by_name(DirJob& job);

// Reads the metadata of chunk `chunk` and creates the jobs of the subdirectories it contains,
// from `jobs`, appended to `found` in name order and opened early where `handles` can. Returns
// how many of its entries are files.
std::size_t stat_chunk(DirJob& job, std::size_t chunk, std::vector<std::shared_ptr<DirJob>>& found,
                       RecyclingPool& jobs, HandleBatch& handles);

// What each system provides (dir_listing_<system>.cpp).
namespace system_listing {

// Opens `job`'s directory into `job.handle`, unless it was opened early, and adds every entry
// with the kind the listing tells. A directory that cannot be opened is left without entries
// and with no handle.
void read_entries(DirJob& job, std::vector<char>& buffer, HandleBatch& handles);
// Reads the metadata of an entry of kind NeedsStat or Unknown, through the job's handle.
void read_metadata(const DirJob& job, DirEntry& entry);
// A walk holds one handle per directory whose subdirectories are not yet opened, and some
// opened ahead of their listing; lets the process hold as many as the system allows.
void allow_many_handles();
// Whether subdirectories of the walk from `root_path` may be opened ahead of their listing
// (HandleBatch): only where every one of them is on a local file system whose directories
// open from the caches without waiting on anything, so that no batch is held back by a slow
// open and no round trips to a server are made one after another.
bool may_open_early(std::string_view root_path);

}  // namespace system_listing

}  // namespace tarvok
