#pragma once

// The walk: from a folder on disk to the tree of its entries
//
// It is two ideas, each in one place:
//  - what to read next, here: the directories in the walk's order, each split into chunks,
//    read by a pool of threads just ahead of the builder, which on a local disk reads too
//    whenever what it needs next is not read yet;
//  - how many threads read, in ReaderCount (reader_count.hpp): as many as the processors while
//    the storage answers from its caches, more while its calls wait. The walker times each run
//    of calls and reports it there, and a pool thread takes tasks only while the count allows.
//
// Threads. The builder (TreeBuild, tree_build.hpp) is the thread that called scan_directory; it
// takes the walk in pre-order and builds the tree. The readers are DirWalker's pool threads,
// started through the executor (system/executor.hpp) as the count allows them. On local disks
// the builder reads too, so the walk ends even with no pool thread; elsewhere a call can hang
// for good (a dead server), and the builder makes none: it only waits, and watches.
//
// Each directory is a DirJob (dir_job.hpp). In order, for each one:
//  1. Found. A thread completing its parent's entries finds it is a directory and makes its job
//     (make_subdirectory): its place (name, parent, index) and its slot in the parent's
//     `subdirs`, and its place in the walk's order (WalkOrder). A task to list it goes on the
//     shared heap of tasks, the first in the walk's order on top, so the pool reads first what
//     the builder needs first. Published by the raise of the parent's chunk flag (and the
//     tasks' lock).
//  2. Listed. The first thread to claim it (a reader taking the task, or, on a local disk, the
//     builder needing it) opens it through its parent's handle, reads its names into its Listing (hidden names left
//     out) and sorts them by name, or leaves a listing of files alone for one sort by size. It
//     splits the entries into chunks of CHUNK_ENTRIES (WAITING_CHUNK_ENTRIES while the entries'
//     own calls wait: then many threads share a directory), puts a task on the heap for each
//     chunk after the first, and raises `chunks.listed`. From then on the listing's names and
//     order are read only, by every thread.
//  3. Read. Each chunk is read by whichever thread takes it next (`chunks.next`): it completes
//     the chunk's entries (kinds, lengths, errors; DirReader::read_entries), finds its
//     subdirectories (1), adds the chunk's files to the count and now and then shows a path
//     (ScanProgress), and, for a directory of one chunk, builds its BuiltList while the pool
//     has not grown (each thread that builds fills an arena of its own, in large pages, and the
//     builder makes the lists as fast as a storage that keeps calls waiting delivers them).
//     Then it raises the chunk's flag. Each entry is written by that one thread, before that
//     raise.
//  4. Taken. The builder enters the root, and after it each subdirectory in name order: it waits
//     for the listing, then for each chunk in turn (reading it, or any task, instead of
//     sleeping), and takes the entries, or the built list whole. Leaving a directory, it
//     measures and orders it and recycles its listing's room for a directory listed later.
//
// Waiting. The builder waits on one directory at a time, for its listing or a chunk, in steps
// of a fraction of a second. After WaitLimits::show_path it shows that directory as the
// current path, which the readers then leave alone. At every step it looks at each pool
// thread in a call (ReaderSlot): one whose calls have not returned for WaitLimits::give_up is
// abandoned. Its directory is given up (DirJob::given_up): the builder shows it empty, among
// the skipped entries, and nothing more below it is read. The thread is left in the system
// and another takes its place; when its call returns it finds itself abandoned and ends,
// touching nothing but what it holds: its task, its slot and the pool the jobs come from.
//
// Failures. A thread that cannot allocate what it needs ends and marks the walk failed; the
// builder, at its next wait or step, throws std::bad_alloc, which scan_directory turns into
// its failure. No exception leaves a pool thread.
//
// Kernel interfaces mounted below the root (StorageBelow) are found on the way to them
// (DirPlace::mounts) and not listed: each shows as an empty directory.
//
// Ownership. A job is held by its parent's `subdirs` and by the task that lists or reads it; the
// builder takes the parent's hold when it enters it. A subdirectory points to its parent, weakly,
// until it is listed, for its name, which lies in the parent's listing, and for the parent's
// handle. The builder holds each directory until every subdirectory in it is listed, so the
// parent is there whenever it is needed; one whose parent is gone or given up (left when the
// walk stopped, or below a directory that did not answer) is not listed at all.
//
// Handles. A directory's handle (SharedHandle) is open from its listing until its last chunk is
// read and each of its subdirectories has been opened through it: one use for the chunks
// together and one per subdirectory. Whoever ends the last use closes it. A directory with no
// entries is closed as soon as it is listed.
//
// Where the speed comes from: chunks let several threads share one wide directory (3); the
// heap's order keeps however many threads read just ahead of the builder (1, 2); the builder
// reads what it waits for on a local disk (4); the readers build lists (BuiltList), each thread in an arena of
// its own (BlockArena); the builder measures and orders each directory as it leaves it
// (TreeBuild::settle); listings' room and jobs are reused (recycle, RecyclingPool); progress
// is counted per chunk, and the path shown every PATH_PUBLISH_INTERVAL entries.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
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
#include "walk/kernel_mounts.hpp"
#include "walk/reader_count.hpp"
#include "walk/scan.hpp"
#include "walk/scan_progress.hpp"

namespace tarvok {

// How a walk goes: how many pool threads read (`first` from the start, up to `most` while
// calls wait, as ReaderCount counts them, with `disk_reads` where set), whether the builder
// reads too, how long it waits, and what below the root it leaves unread.
struct WalkSettings {
    unsigned first = 0;
    unsigned most = 0;
    ReaderCount::DiskReads disk_reads;
    bool builder_reads = true;
    WaitLimits waits;
    KernelMounts kernel_mounts;
};

// The settings of a scan of `root_path` (ScanOptions::threads walkers, the builder among them;
// 0: as many as the processors the walk may run on, growing as far as the storage bears).
[[nodiscard]] WalkSettings walk_settings(std::string_view root_path, const ScanOptions& options);

// Reads the directories of one walk on a pool of threads (steps 1 to 3 above) for the builder,
// which calls the await_* and recycle functions from its own thread, and only it.
class DirWalker {
public:
    // Every thread that reads reports what it read in `progress`.
    DirWalker(std::string_view root_path, WalkSettings settings, ScanProgress& progress);
    DirWalker(const DirWalker&) = delete;
    DirWalker& operator=(const DirWalker&) = delete;
    ~DirWalker();  // abandons the threads still in a call, and ends the others

    [[nodiscard]] std::shared_ptr<DirJob> root() const { return root_; }

    // Each blocks until what it names is there, and returns it; false where the directory was
    // given up instead. `node` is the directory's in the tree, for its path while it is waited
    // on. They throw std::bad_alloc once a pool thread ran out of memory.
    //  - `job`'s names, listed and in order:
    [[nodiscard]] bool await_listing(DirJob& job, const FileNode& node);
    //  - chunk `chunk` of a listed `job`:
    [[nodiscard]] bool await_chunk(DirJob& job, std::size_t chunk, const FileNode& node);
    //  - every chunk of a listed `job`; a listing of several chunks ordered by size then gets
    //    its list built here, as one of a single chunk gets it from its reader.
    [[nodiscard]] bool await_all_chunks(DirJob& job, const FileNode& node);
    // Takes back the listing of a directory the builder is done with, for another to reuse.
    void recycle(DirJob& job);
    // How long a call may go without an answer before its directory is given up.
    [[nodiscard]] std::chrono::milliseconds give_up_after() const { return waits_.give_up; }
    // Where the builder's thread takes the tree's lists from.
    [[nodiscard]] BlockArena* builder_arena() const { return builder_scratch_.arena; }
    // How many pool threads were started, at most as many as ever took tasks at once, the
    // ones that took the place of an abandoned one among them.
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
    // What the builder sees of one pool thread. Its calls go Idle -> Calling -> Idle; the
    // builder may take Calling through Marking to Abandoned, and the walk's end Calling to
    // Abandoned or Idle to Stopped. Whichever side moves first decides, so a call that returns
    // just as it is given up either goes on or is dropped whole.
    struct ReaderSlot {
        explicit ReaderSlot(bool is_watched) : watched(is_watched) {}
        enum class State : std::uint8_t { Idle, Calling, Marking, Abandoned, Stopped };
        const bool watched;  // where the builder makes no calls, and watches the pool's
        std::atomic<State> state{State::Idle};
        std::atomic<std::uint64_t> returned{0};  // calls that returned, and runs begun
        std::atomic<DirJob*> job{nullptr};       // of the run in its calls
        // The builder's own notes: `returned` as last seen, and since when.
        std::uint64_t seen = 0;
        std::chrono::steady_clock::time_point seen_since;
    };
    // Reused by one thread from one directory to the next. Spare listings pass between the
    // threads in batches kept here: a lock both threads take moves between their caches every
    // time either does, which costs more than many a directory's own work.
    struct Scratch {
        explicit Scratch(std::shared_ptr<ReaderSlot> reader_slot)
            : slot(std::move(reader_slot)), arena(BlockArena::create()), reader(slot->returned) {}
        Scratch(const Scratch&) = delete;
        Scratch& operator=(const Scratch&) = delete;
        ~Scratch() { arena->release(); }  // the lists made keep it for as long as they live

        std::shared_ptr<ReaderSlot> slot;  // the builder's is never watched
        BlockArena* arena;                 // for the lists this thread builds
        DirReader reader;
        ChildList::SortScratch sort;
        std::vector<Task> tasks;
        std::vector<ListingStorage> spares;
        std::uint64_t entries_read = 0;  // for when to show the path next
    };
    // Pool thread i takes tasks while the count allows more than i, and sleeps on its own
    // `parked` otherwise, so that growing by one wakes one.
    struct PoolThread {
        std::thread thread;
        std::unique_ptr<std::condition_variable> parked;
        std::shared_ptr<ReaderSlot> slot;
    };

    // Pool thread `index` takes tasks while the count allows as many, until the walk stops or
    // the thread is abandoned.
    void run_worker(unsigned index, std::shared_ptr<ReaderSlot> slot);
    // Runs the task on top of the heap on the builder's thread; false when there is none.
    bool run_waiting_task();
    Task pop_task();  // under mutex_, with a task on the heap
    // Each returns false where its thread must end at once: abandoned, or the walk stopping.
    [[nodiscard]] bool run(Task& task, Scratch& scratch);
    [[nodiscard]] bool list(DirJob& job, Scratch& scratch);
    // Reads the chunk of `job` handed out next; `read` tells whether there was one.
    [[nodiscard]] bool read_next_chunk(DirJob& job, Scratch& scratch, bool& read);
    // Around a run of calls for `job`.
    [[nodiscard]] static bool begin_calls(Scratch& scratch, DirJob& job);
    [[nodiscard]] static bool end_calls(Scratch& scratch);
    [[nodiscard]] static bool end_calls(ReaderSlot& slot);
    // Queues a task to list each subdirectory among entries [begin, end) of `job`, and returns
    // how many of those entries are files.
    std::size_t find_subdirectories(DirJob& job, std::size_t begin, std::size_t end,
                                    Scratch& scratch);
    void push(std::vector<Task>& tasks);
    // `files`: how many of the entries [begin, end) are files.
    void report(const DirJob& job, std::size_t begin, std::size_t end, std::size_t files,
                Scratch& scratch);
    ListingStorage take_spare(Scratch& scratch);
    // After a run of `calls` calls that took `took`: tells the count, and starts or wakes the
    // threads it now allows.
    void note_run(ReaderCount::Run run, std::size_t calls, std::chrono::nanoseconds took);
    // Starts the pool threads up to `count`, fewer if the system will start no more; under
    // mutex_.
    void start_threads(unsigned count);
    // Starts pool thread `index`, in the place of any there was; false if the system would not.
    bool start_thread(unsigned index);

    // The builder's wait on `flag` of `job`, which `node` is in the tree, taking up `work` (a
    // callable returning whether it did some) instead of sleeping while there is some.
    template <class Work>
    bool await(DirJob& job, WaitFlag& flag, const FileNode& node, Work work);
    // Abandons the pool threads whose calls have not returned for the limit; under mutex_.
    void give_up_stuck_calls();
    void throw_if_failed() const;

    std::shared_ptr<RecyclingPool> jobs_;  // first: outlives every job, here and in a thread
    ReaderCount readers_;                  // how many pool threads read
    bool builder_reads_;  // else the builder makes no calls, and watches the pool's
    const WaitLimits waits_;
    const KernelMounts kernel_mounts_;
    std::mutex mutex_;              // guards tasks_, stopping_ and threads_
    std::condition_variable wake_;  // for the threads the count allows, when tasks come
    std::vector<Task> tasks_;
    std::atomic<bool> tasks_queued_{false};  // !tasks_.empty(), read without the lock
    bool stopping_ = false;
    std::atomic<bool> failed_{false};     // a pool thread ran out of memory
    std::atomic<bool> path_held_{false};  // by the builder, for a directory it waits on
    std::size_t threads_started_ = 0;
    ScanProgress& progress_;
    std::mutex spares_mutex_;  // guards spares_
    std::vector<ListingStorage> spares_;
    std::string root_path_;  // the root's name, which it views
    std::shared_ptr<DirJob> root_;
    Scratch builder_scratch_;
    std::vector<PoolThread> threads_;
};

}  // namespace tarvok
