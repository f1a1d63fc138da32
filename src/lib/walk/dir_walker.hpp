#pragma once

// The walk: from a folder on disk to the tree of its entries
//
// Threads. The builder (TreeBuild, tree_build.hpp) is the thread that called scan_directory; it
// takes the walk in pre-order and builds the tree. The readers are DirWalker's pool of threads,
// which read directories just ahead of it. The builder reads too, whenever what it needs next
// is not yet read, so the walk ends even with no pool thread.
//
// How many read. The pool starts with PoolSize::threads, by default one walker per core with the
// builder, which is right while the storage answers from its caches: the calls then cost processor
// time only. Where it grows (PoolSize::grows), each run of calls (one listing, one chunk's
// metadata) is timed by the reader that made it (DirReader::waited, CallWatch), and after each the
// reader reports to the ReaderQuota, under the tasks' lock, whether it waited on the storage: a
// cold disk, a network share, a file system served by a process (a wait the quota says would change
// nothing is left out, and takes no lock). A run that waited, with tasks waiting, lets one more
// pool thread take them, started on first need, up to the bound the first reader gives for the
// root's file system (DirReader::most_readers); runs that no longer wait send them back to sleep,
// one by one, down to the first ones. Pool thread i takes tasks only while the quota is above i.
// While the pool has grown no pool thread builds lists (3), and the threads beyond the first never
// do: each would fill an arena of its own, in large pages, for a share of the tree, and the builder
// makes the lists as fast as a storage that keeps calls waiting delivers them.
//
// Each directory is a DirJob (dir_job.hpp). In order, for each one:
//  1. Found. A reader completing its parent's entries finds it is a directory and makes its job
//     (DirReader::read_entries, make_subdirectory): its place (name, parent, index) and its slot
//     in the parent's `subdirs`, and its place in the walk's order (WalkOrder). Where the system
//     can, the reader also opens it already. A task to list it goes on the shared heap of
//     tasks, first in the walk's order on top, so the pool reads first what the builder needs
//     first. Published by the raise of the parent's chunk flag (and the tasks' lock).
//  2. Listed. The first thread to claim it (a reader taking the task, or the builder needing it)
//     opens it if it is not open, reads its names into its Listing (hidden names left out) and
//     sorts them by name, or leaves a listing of files alone for one sort by size. It splits
//     the entries into chunks of CHUNK_ENTRIES (WAITING_CHUNK_ENTRIES where the entries' own
//     calls keep waiting, as its reader last found them: then many threads share a directory),
//     puts a task on the heap for each chunk after the first, and raises `chunks.listed`. From
//     then on the listing's names and order are read only, by every thread.
//  3. Read. Each chunk is read by whichever thread takes it next (`chunks.next`): it completes
//     the chunk's entries (kinds, lengths, errors; DirReader::read_entries), finds its
//     subdirectories (1), adds the chunk's files to the count and now and then shows a path
//     (ScanProgress), and, for a directory of one chunk, builds its BuiltList if it builds
//     lists (see "How many read"). Then it raises the chunk's flag. Each entry is written by
//     that one thread, before that raise.
//  4. Taken. The builder enters the root, and after it each subdirectory in name order: it waits
//     for the listing, then for each chunk in turn (helping instead of sleeping), and takes the
//     entries, or the built list whole. Leaving a directory, it measures and orders it and
//     recycles its listing's room for a directory listed later.
//
// Ownership. A job is held by its parent's `subdirs` and by the task that lists or reads it; the
// builder takes the parent's hold when it enters it. A subdirectory holds its parent until it is
// listed, for its name, which lies in the parent's listing, and for the parent's handle. Every
// directory is listed before the walk ends, which undoes each such pair.
//
// Handles. A directory's handle (SharedHandle) is open from its listing until its last chunk is
// read and each of its subdirectories that was not opened early has been opened through it: one
// use for the chunks together and one per such subdirectory. Whoever ends the last use closes
// it, through its own DirReader. A directory with no entries is closed as soon as it is listed.
//
// Where the speed comes from, and where each part hooks in:
//  - chunks: several threads share the metadata calls of one wide directory (3);
//  - the heap of tasks in the walk's order: however many threads read, they read just ahead
//    of the builder, and what they read ahead waits for it no longer than it must (1, 2);
//  - the builder reads what it waits for, and takes tasks while another thread holds what it
//    needs, sleeping only when there are none (await_listing, await_chunk);
//  - early opens, several to a call, and closes batched (DirReader on Linux, HandleBatch);
//  - listing room passed on from directory to directory, and jobs from a RecyclingPool;
//  - lists built by the readers (BuiltList), a listing of files alone sorted once, by size;
//  - the tree's lists made in arenas of whole pages, one per thread (BlockArena);
//  - directories measured and ordered as the builder leaves them (TreeBuild::settle);
//  - progress counted per chunk by the readers, the path shown every PATH_PUBLISH_INTERVAL;
//  - as many readers as the storage keeps calls waiting, within its bound (note_calls).

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/recycling_pool.hpp"
#include "tree/block_arena.hpp"
#include "tree/file_node.hpp"
#include "walk/dir_job.hpp"
#include "walk/dir_reading.hpp"
#include "walk/reader_quota.hpp"
#include "walk/scan_progress.hpp"

namespace tarvok {

// How many pool threads read (see "How many read" above).
struct PoolSize {
    unsigned threads = 0;  // ready to take tasks from the start to the end
    bool grows = false;    // and more while the storage keeps calls waiting
};

// Reads the directories of one walk on a pool of threads (steps 1 to 3 above) for the builder,
// which calls the await_* and recycle functions from its own thread, and only it.
class DirWalker {
public:
    // Every thread that reads reports what it read in `progress`.
    DirWalker(std::string_view root_path, PoolSize pool, ScanProgress& progress,
              const ReadOptions& options = {});
    DirWalker(const DirWalker&) = delete;
    DirWalker& operator=(const DirWalker&) = delete;
    ~DirWalker();

    [[nodiscard]] std::shared_ptr<DirJob> root() const { return root_; }

    // Blocks until `job`'s names are listed and in order.
    void await_listing(DirJob& job);
    // Blocks until chunk `chunk` of a listed `job` is read.
    void await_chunk(DirJob& job, std::size_t chunk);
    // Blocks until every chunk of a listed `job` is read. A listing of several chunks ordered
    // by size then gets its list built here, as one of a single chunk gets it from its reader.
    void await_all_chunks(DirJob& job);
    // Takes back the listing of a directory the builder is done with, for another to reuse.
    void recycle(DirJob& job);
    // Where the builder's thread takes the tree's lists from.
    [[nodiscard]] BlockArena* builder_arena() const { return builder_scratch_.arena; }
    // How many pool threads were started, at most as many as ever took tasks at once.
    [[nodiscard]] std::size_t threads_started();

private:
    struct Task {
        std::shared_ptr<DirJob> job;
        bool list = false;  // else: read one more chunk of a listed directory
        WalkOrder order;    // the job's, kept here for the heap's comparisons
    };
    // For the heap of tasks: true when `a` comes after `b`, so that the first in the walk's
    // order is on top.
    static bool later(const Task& a, const Task& b) { return b.order.before(a.order); }
    // Reused by one thread from one directory to the next. Spare listings pass between the
    // threads in batches kept here: a lock both threads take moves between their caches every
    // time either does, which costs more than many a directory's own work.
    struct Scratch {
        Scratch(std::unique_ptr<DirReader> dir_reader, bool lists)
            : arena(BlockArena::create()), reader(std::move(dir_reader)), builds_lists(lists) {}
        Scratch(const Scratch&) = delete;
        Scratch& operator=(const Scratch&) = delete;
        ~Scratch() { arena->release(); }  // the lists made keep it for as long as they live

        BlockArena* arena;  // for the lists this thread builds
        std::unique_ptr<DirReader> reader;
        bool builds_lists;
        ChildList::SortScratch sort;
        std::vector<std::shared_ptr<DirJob>> found;
        std::vector<Task> tasks;
        std::vector<ListingStorage> spares;
        std::uint64_t entries_read = 0;  // for when to show the path next
    };

    // Pool thread `index` takes tasks while the quota allows as many.
    void run_worker(unsigned index, bool builds_lists, std::unique_ptr<DirReader> reader);
    // Runs the task on top of the heap on the builder's thread; false when there is none.
    bool run_waiting_task();
    void run(Task& task, Scratch& scratch);
    void list(DirJob& job, Scratch& scratch);
    // Whether a listing `reader` just made is best read in small chunks, by many threads.
    static bool entries_wait(const DirReader& reader);
    // Reads the chunk of `job` handed out next; false when none is left.
    bool read_next_chunk(DirJob& job, Scratch& scratch);
    // Ends one use of `job`'s handle; the last closes it.
    static void release_handle(DirJob& job, Scratch& scratch);
    void push(std::vector<Task>& tasks);
    // `files`: how many of the entries [begin, end) are files.
    void report(const DirJob& job, std::size_t begin, std::size_t end, std::size_t files,
                Scratch& scratch);
    ListingStorage take_spare(Scratch& scratch);
    // After a run of calls by `reader`: counts it towards the quota, and starts or wakes the
    // threads it now allows.
    void note_calls(const DirReader& reader);
    // Starts the pool threads up to `count`, fewer if the system will start no more; under
    // mutex_.
    void start_threads(unsigned count);

    RecyclingPool jobs_;              // first: outlives every job
    std::mutex mutex_;                // guards tasks_, stopping_, quota_ and threads_
    std::condition_variable wake_;    // for the threads the quota allows, when tasks come
    std::condition_variable parked_;  // for the others, when the quota grows
    std::vector<Task> tasks_;
    bool stopping_ = false;
    bool grows_;
    unsigned first_threads_;  // never parked; they alone build lists
    ReaderQuota quota_;
    // Read without the lock: quota_.allowed(), whether it is above the first threads, and
    // whether a run that waited would change it.
    std::atomic<unsigned> allowed_;
    std::atomic<bool> grown_{false};
    std::atomic<bool> waits_change_nothing_{false};  // quota_.waits_change_nothing()
    ScanProgress& progress_;
    std::mutex spares_mutex_;  // guards spares_
    std::vector<ListingStorage> spares_;
    std::string root_path_;  // the root's name, which it views
    std::shared_ptr<DirJob> root_;
    Scratch builder_scratch_;
    std::vector<std::thread> threads_;
};

}  // namespace tarvok
