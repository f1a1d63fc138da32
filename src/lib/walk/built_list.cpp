#include "walk/built_list.hpp"

#include "walk/dir_job.hpp"

namespace tarvok {

// The list the tree's builder would make entry by entry, settled as it would settle it on
// leaving a directory of files alone.
void build_list(DirJob& job, BlockArena* arena, ChildList::SortScratch& sort) {
    Listing& listing = job.listing;
    if (listing.lossy_names || listing.read_error != 0) return;
    bool files_alone = true;
    for (const DirEntry& entry : listing.entries) {
        if (entry.kind == EntryKind::Failed) return;
        files_alone = files_alone && entry.kind == EntryKind::File;
    }
    if (listing.by_size) order_by_size(listing);
    const ChildList::Editor list = job.built.list.mut();
    list.reserve(listing.entries.size(), listing.names.size(), arena);
    list.set_directory(job.place.path);
    for (const DirEntry& entry : listing.entries) {
        const bool is_dir = entry.kind == EntryKind::Dir;
        list.append(listing.entry_name(entry), is_dir, is_dir ? 0 : entry.length);
    }
    if (!files_alone) return;
    job.built.size = total_size(job.built.list);
    if (!listing.by_size) list.sort_by_size(sort);
    job.built.settled = true;
}

}  // namespace tarvok
