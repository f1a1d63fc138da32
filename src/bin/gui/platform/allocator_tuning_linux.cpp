#include <malloc.h>

#include "platform/allocator_tuning.hpp"

namespace tarvok::gui {
namespace {

// Blocks from this size on get pages of their own, given back when freed; smaller ones come
// from the heaps, which hand them out again without the system's help (the first frame of a
// large directory takes several of a few megabytes).
constexpr int MAPPED_FROM_BYTES = 4 << 20;
// Free room beyond this at the top of a heap goes back to the system at once: glibc's default.
constexpr int TRIMMED_FROM_BYTES = 128 << 10;
// Heaps for all threads, the main thread's among them.
constexpr int MOST_HEAPS = 8;

}  // namespace

// Kept in glibc's fast lists, freed blocks never go back to the system after New Scan; without
// those lists they do, at no measurable cost to a scan.
//
// Left to itself, glibc raises its thresholds as it goes: freeing a block that had pages of its
// own (the glyph atlas's pixels, when the atlas is rebuilt) moves the size that gets pages up
// to that block's, and the free room a heap keeps at its top to twice as much. A scan's threads
// work in heaps of their own, whose top only the heap itself gives back (malloc_trim leaves it):
// each such heap then kept what its scans' listings had taken, up to two megabytes, and the
// window grew by tens of megabytes over some dozens of New Scans. Fixed, a heap keeps at most a
// quarter of a megabyte there.
//
// glibc also gives every thread running at once a heap of its own, up to eight per processor,
// and a new thread takes whichever is free: over many scans more and more heaps each keep that
// last bit. The scan's threads take little from the heaps (the tree's lists live in runs of
// pages), and eight heaps serve them as fast as a heap each; every scan then uses all of them.
void return_freed_trees_to_the_system() {
    mallopt(M_MXFAST, 0);
    mallopt(M_MMAP_THRESHOLD, MAPPED_FROM_BYTES);
    mallopt(M_TRIM_THRESHOLD, TRIMMED_FROM_BYTES);
    mallopt(M_ARENA_MAX, MOST_HEAPS);
}

// Free room inside the heaps, below blocks still in use (such as the system's record of a
// thread, made in the heap of the thread that started it and kept with its stack for the next
// thread), goes back only this way.
void give_back_free_memory() {
    malloc_trim(0);
}

}  // namespace tarvok::gui
