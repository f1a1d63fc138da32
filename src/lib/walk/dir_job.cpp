/*
 * Plans how a directory's entries are split into chunks, creates the jobs of its subdirectories,
 * and passes a finished listing's room on to another directory.
 */
#include "walk/dir_job.hpp"

#include <utility>

namespace tarvok {

void ChunkProgress::plan(std::size_t total, std::size_t per_chunk) {
    entries = per_chunk;
    // Rounds up: 300 entries at 256 to a chunk make 2 chunks, and no entries make 0.
    count = (total + per_chunk - 1) / per_chunk;
    if (count > 1) later_done = std::make_unique<WaitFlag[]>(count - 1);
    left.store(count, std::memory_order_relaxed);
}

ListingStorage DirJob::give_up_listing() {
    ListingStorage storage{std::move(listing.names), std::move(listing.entries),
                           std::move(subdirs)};
    storage.names.clear();
    storage.entries.clear();
    // Drops this job's references to its subdirectories; the vector keeps its capacity.
    storage.subdirs.clear();
    return storage;
}

std::shared_ptr<DirJob> make_subdirectory(DirJob& parent, std::size_t i, RecyclingPool& jobs) {
    const DirEntry& entry = parent.listing.entries[i];
    auto child = std::allocate_shared<DirJob>(PoolAllocator<DirJob>(jobs));
    child->place.name = parent.listing.entry_name(entry);
    child->place.parent = parent.weak_from_this();
    child->place.index_in_parent = static_cast<std::uint32_t>(i);
    // `subdirs` must already have its final size, since the parent's span is divided by it.
    child->place.order = parent.place.order.child(entry.slot, parent.subdirs.size());
    if (parent.place.mounts != nullptr)
        child->place.mounts = parent.place.mounts->step(child->place.name);
    // Each entry has its own slot, so threads reading different chunks need no lock here.
    parent.subdirs[static_cast<std::size_t>(entry.slot)] = child;
    return child;
}

void DirJob::reuse(ListingStorage&& storage) {
    listing.names = std::move(storage.names);
    listing.entries = std::move(storage.entries);
    subdirs = std::move(storage.subdirs);
}

}  // namespace tarvok
