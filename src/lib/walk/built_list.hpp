#pragma once

#include <cstdint>

#include "tree/block_arena.hpp"
#include "tree/file_node.hpp"

namespace tarvok {

struct DirJob;

// A directory's children as the tree keeps them, built by the thread that read the directory,
// while its entries are in that thread's cache, for the tree's builder to take whole instead of
// taking the entries one by one. Built only where that gives the very same list: read in one
// chunk (or ordered by size once all are read), plain names, no entry that failed.
struct BuiltList {
    ChildList list;
    // A directory of files alone is also measured and ordered, largest first: `settled`.
    std::uint64_t size = 0;
    bool settled = false;
};

// Builds `job`'s list where it can (see BuiltList) from its read entries, in `arena`.
void build_list(DirJob& job, BlockArena* arena, ChildList::SortScratch& sort);

}  // namespace tarvok
