#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/recycling_pool.hpp"
#include "system/dir_handle.hpp"
#include "system/flag_wait.hpp"
#include "tree/dir_path.hpp"
#include "walk/built_list.hpp"
#include "walk/kernel_mounts.hpp"
#include "walk/listing.hpp"

namespace tarvok {

struct DirJob;

// Metadata is read in chunks of this many entries so that several threads can share one wide
// directory and the tree's builder can start on its first entries before the last are read.
inline constexpr std::size_t CHUNK_ENTRIES = 256;
// While the storage keeps the entries' calls waiting, each one takes as long as thousands
// answered from the caches, and chunks this small let as many threads share a directory of
// some dozens.
inline constexpr std::size_t WAITING_CHUNK_ENTRIES = 16;

// Where a directory comes in the walk's pre-order, the order the tree's builder takes them in,
// so that the pool reads first what the builder needs first. Each directory has a span of
// positions, the root all of them; its subdirectories share its span out, in order, the first
// starting where it starts. A directory comes before another when its start is lower, or equal
// and it lies higher in the tree. Past the depth where the spans run out (some dozens of levels)
// starts are equal and the order only roughly kept, which costs speed only.
struct WalkOrder {
    std::uint64_t start = 0;
    std::uint64_t span = ~std::uint64_t{0};
    std::uint32_t depth = 0;

    // The place of subdirectory `slot` of `slots`.
    [[nodiscard]] WalkOrder child(std::uint64_t slot, std::uint64_t slots) const {
        const std::uint64_t share = span / slots;
        return {start + slot * share, share, depth + 1};
    }
    [[nodiscard]] bool before(const WalkOrder& other) const {
        return start != other.start ? start < other.start : depth < other.depth;
    }
};

// Where a directory is. Written by the thread that finds it, before it is published.
struct DirPlace {
    // Raw bytes followed by a NUL, kept in the parent's listing; for the root, the whole root
    // path. Read until the directory is listed.
    std::string_view name;
    DirPath path;  // as text, as the tree shows it; set when it is listed, if it has entries
    // The parent, empty for the root; let go of once this one is listed. Weak: the builder holds
    // a directory until each of its subdirectories is listed, and a subdirectory whose parent
    // is gone was left when the walk gave the parent up or stopped.
    std::weak_ptr<DirJob> parent;
    std::uint32_t index_in_parent = 0;  // of its entry in the parent's sorted listing
    WalkOrder order;
    // Its step on the way to the kernel's interfaces mounted below the root, or null where it
    // lies on no such way; one that is itself such a mount point is not read.
    const KernelMounts* mounts = nullptr;
};

// A directory's handle and the uses that keep it open: one for the chunks together, while their
// metadata is read, and one for each subdirectory that will be opened through it when listed.
// Whoever ends the last use closes it.
struct SharedHandle {
    DirHandle handle;
    std::atomic<std::uint32_t> uses{0};

    void end_use() {
        if (uses.fetch_sub(1, std::memory_order_acq_rel) == 1) handle.close();
    }
};

// Who does what of a directory's work, and when it is done. Claimed once, by the thread that
// lists it; its chunks are taken one by one by whichever threads read them.
struct ChunkProgress {
    std::atomic<bool> claimed{false};
    WaitFlag listed;  // the listing, `count` and `entries` are written before it is raised
    std::size_t count = 0;
    std::size_t entries = CHUNK_ENTRIES;  // in each chunk but the last
    std::atomic<std::size_t> next{0};     // the next chunk to hand out
    std::atomic<std::size_t> left{0};     // chunks not yet read
    WaitFlag first_done;                  // most directories have one chunk: it needs no allocation
    std::unique_ptr<WaitFlag[]> later_done;

    // Its entries and the subdirectories found in it are written before this is raised.
    [[nodiscard]] WaitFlag& done(std::size_t chunk) {
        return chunk == 0 ? first_done : later_done[chunk - 1];
    }
    // Ready to hand out the chunks of `total` entries, `per_chunk` to a chunk.
    void plan(std::size_t total, std::size_t per_chunk);
};

// The room of one listing, handed from a directory the tree's builder is done with to the next
// one listed: most directories then allocate nothing for it, and the builder does not free, one
// block at a time, what the pool's threads allocated.
struct ListingStorage {
    std::string names;
    std::vector<DirEntry> entries;
    std::vector<std::shared_ptr<DirJob>> subdirs;
};

// One directory of a walk, shared by whoever holds it: its parent's `subdirs`, the task that
// lists or reads it, and the tree's builder once it enters it. Each part is written by one thread
// before the flag that publishes it is raised (see the walk's contract in dir_walker.hpp).
struct DirJob : std::enable_shared_from_this<DirJob> {
    DirPlace place;
    SharedHandle handle;
    Listing listing;
    // In name order, a slot per entry that may be a directory; null for one that is not.
    std::vector<std::shared_ptr<DirJob>> subdirs;
    ChunkProgress chunks;
    BuiltList built;
    // Set once, when a call made for it did not return in time (or its parent was given up):
    // from then on nothing more of it is read, and the builder shows it empty.
    std::atomic<bool> given_up{false};

    // Moves the listing out once the tree's builder is done with it, emptied but keeping its
    // room.
    [[nodiscard]] ListingStorage give_up_listing();
    // Lists into storage another directory gave up.
    void reuse(ListingStorage&& storage);
};

// The job of the subdirectory at entry `i` of `parent`'s listing, put in the slot the entry
// names, holding its parent; from `jobs`.
std::shared_ptr<DirJob> make_subdirectory(DirJob& parent, std::size_t i, RecyclingPool& jobs);

}  // namespace tarvok
