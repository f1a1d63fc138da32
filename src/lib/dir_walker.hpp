#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "dir_listing.hpp"
#include "recycling_pool.hpp"
#include "scan.hpp"

namespace tarvok {

// Reads the directories of one walk on a pool of worker threads, most recently found first so
// that the pool runs just ahead of a consumer that takes the tree in pre-order. The consumer is
// not a pool thread: when what it needs next has not been started it does the work itself, so
// it never waits on a pool that is busy elsewhere, and a walk with no pool threads still ends.
// While what it needs is in another thread's hands it takes tasks from the pool's stack: it
// sleeps only when there are none, since each sleep and wake costs more than a small directory.
class DirWalker {
public:
    // Every thread that reads metadata reports it in `progress`.
    DirWalker(std::string_view root_path, unsigned threads, ScanProgress& progress);
    DirWalker(const DirWalker&) = delete;
    DirWalker& operator=(const DirWalker&) = delete;
    ~DirWalker();

    [[nodiscard]] std::shared_ptr<DirJob> root() const { return root_; }

    // Blocks until `job`'s names are listed and sorted.
    void await_listing(DirJob& job);
    // Blocks until the metadata of chunk `chunk` of a listed `job` is read.
    void await_chunk(DirJob& job, std::size_t chunk);
    // Blocks until every chunk of a listed `job` is read. A listing of several chunks ordered
    // by size then gets its list built here, as one of a single chunk gets it from the thread
    // that read it.
    void await_all_chunks(DirJob& job);
    // Takes back, on the consumer's thread, the listing of a directory it is done with, for
    // another to reuse.
    void recycle(DirJob& job);
    // Where the consumer's thread takes the tree's lists from.
    [[nodiscard]] BlockArena* consumer_arena() const { return consumer_scratch_.arena; }

private:
    struct Task {
        std::shared_ptr<DirJob> job;
        bool list = false;  // else: read one more chunk of a listed directory
    };
    // Reused by one thread from one directory to the next. Spare listings pass between the
    // threads in batches kept here: a lock both threads take moves between their caches every
    // time either does, which costs more than many a directory's own work.
    struct Scratch {
        explicit Scratch(std::atomic<std::ptrdiff_t>& early_handles)
            : arena(BlockArena::create()), handles(early_handles) {}
        Scratch(const Scratch&) = delete;
        Scratch& operator=(const Scratch&) = delete;
        ~Scratch() { arena->release(); }  // the lists made keep it for as long as they live

        BlockArena* arena;  // for the lists this thread builds
        HandleBatch handles;
        ChildList::SortScratch sort;
        std::vector<char> buffer;
        std::vector<std::shared_ptr<DirJob>> found;
        std::vector<Task> tasks;
        std::vector<ListingStorage> spares;
        std::uint64_t entries_read = 0;  // for when to show the path next
    };

    void run_worker();
    // Runs the task on top of the stack on the consumer's thread; false when there is none.
    bool run_waiting_task();
    void run(Task& task, Scratch& scratch);
    void list(DirJob& job, Scratch& scratch);
    bool help(DirJob& job, Scratch& scratch);
    void build_list(DirJob& job, Scratch& scratch);
    void push(std::vector<Task>& tasks);
    // `files`: how many of the chunk's entries are files.
    void report(const DirJob& job, std::size_t chunk, std::size_t files, Scratch& scratch);
    ListingStorage take_spare(Scratch& scratch);

    RecyclingPool jobs_;  // first: outlives every job
    std::mutex mutex_;    // guards tasks_ and stopping_
    std::condition_variable wake_;
    std::vector<Task> tasks_;
    bool stopping_ = false;
    ScanProgress& progress_;
    std::mutex spares_mutex_;  // guards spares_
    std::vector<ListingStorage> spares_;
    std::string root_path_;  // the root's name, which it views
    std::atomic<std::ptrdiff_t> early_handles_;
    std::shared_ptr<DirJob> root_;
    Scratch consumer_scratch_;
    std::vector<std::thread> threads_;
};

}  // namespace tarvok
