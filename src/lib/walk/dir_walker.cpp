#include "walk/dir_walker.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "base/path_rules.hpp"
#include "base/raw_name.hpp"
#include "system/disk_reads.hpp"
#include "system/executor.hpp"
#include "system/local_tree.hpp"
#include "system/usable_processors.hpp"
#include "walk/built_list.hpp"

namespace tarvok {
namespace {

using Clock = std::chrono::steady_clock;

// Spare listings come back as the builder leaves directories, while the pool reads some dozens
// ahead of it; the bounds keep a run of wide directories from holding on to their room. They
// pass between the threads SPARE_BATCH at a time.
constexpr std::size_t MAX_SPARES = 64;
constexpr std::size_t SPARE_BATCH = 8;
constexpr std::size_t MAX_SPARE_ENTRIES = 1024;
constexpr std::size_t MAX_SPARE_NAME_BYTES = 16 * 1024;
// The window reads the current path once per frame; making it for every entry would cost more
// than the user can see. Each thread shows it every PATH_PUBLISH_INTERVAL entries it reads.
constexpr std::uint64_t PATH_PUBLISH_INTERVAL = 256;
// Jobs kept for reuse: about as many as are found ahead of the tree at once.
constexpr std::size_t MAX_SPARE_JOBS = 4096;

}  // namespace

// The thread that builds the tree also walks whenever it would otherwise wait, so the pool is
// one thread short of the walkers asked for. One per processor the scan may run on grows while
// the storage keeps calls waiting, as far as it bears; a number asked for is kept to.
PoolSize pool_size(std::string_view root_path, unsigned threads) {
    if (threads != 0) return {threads - 1, threads - 1, nullptr};
    const unsigned processors = usable_processors();
    const bool local = is_local_tree(root_path);
    return {processors - 1, most_readers(local, processors) - 1,
            local ? ReaderCount::DiskReads(bytes_read_from_disks) : nullptr};
}

DirWalker::DirWalker(std::string_view root_path, PoolSize pool, ScanProgress& progress)
    : jobs_(MAX_SPARE_JOBS),
      readers_(pool.first, pool.most, std::move(pool.disk_reads)),
      progress_(progress),
      root_path_(root_path),
      root_(std::make_shared<DirJob>()) {
    root_->place.name = root_path_;
    root_->place.path = DirPath::whole(root_path);
    threads_.reserve(std::max(pool.first, pool.most));  // no thread left unowned for want of room
    const std::lock_guard lock(mutex_);
    start_threads(pool.first);
}

DirWalker::~DirWalker() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (PoolThread& thread : threads_) thread.parked->notify_one();
    for (PoolThread& thread : threads_) thread.thread.join();
}

std::size_t DirWalker::threads_started() {
    const std::lock_guard lock(mutex_);
    return threads_.size();
}

// Fewer threads than asked for: the builder does what the pool does not.
void DirWalker::start_threads(unsigned count) {
    while (!stopping_ && threads_.size() < count) {
        const auto index = static_cast<unsigned>(threads_.size());
        auto parked = std::make_unique<std::condition_variable>();
        auto thread = start_joinable([this, index] { run_worker(index); });
        if (!thread) {
            readers_.cap(static_cast<unsigned>(threads_.size()));
            return;
        }
        threads_.push_back({std::move(*thread), std::move(parked)});
    }
}

void DirWalker::run_worker(unsigned index) {
    Scratch scratch;
    while (true) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            while (!stopping_ && (index >= readers_.allowed() || tasks_.empty())) {
                if (index < readers_.allowed()) {
                    wake_.wait(lock);
                    continue;
                }
                // The wake-up meant for a thread that may take the task came here: pass it on.
                if (!tasks_.empty()) wake_.notify_one();
                threads_[index].parked->wait(lock);
            }
            if (stopping_) return;
            task = pop_task();
        }
        run(task, scratch);
    }
}

bool DirWalker::run_waiting_task() {
    // The builder asks whenever it would otherwise wait, mostly to find none: that costs it no
    // lock, which every pool thread takes its tasks under.
    if (!tasks_queued_.load(std::memory_order_relaxed)) return false;
    Task task;
    {
        const std::lock_guard lock(mutex_);
        if (tasks_.empty()) return false;
        task = pop_task();
    }
    run(task, builder_scratch_);
    return true;
}

DirWalker::Task DirWalker::pop_task() {
    std::pop_heap(tasks_.begin(), tasks_.end(), later);
    Task task = std::move(tasks_.back());
    tasks_.pop_back();
    tasks_queued_.store(!tasks_.empty(), std::memory_order_relaxed);
    return task;
}

void DirWalker::run(Task& task, Scratch& scratch) {
    if (!task.list) {
        read_next_chunk(*task.job, scratch);
    } else if (!task.job->chunks.claimed.exchange(true, std::memory_order_acq_rel)) {
        list(*task.job, scratch);
        while (read_next_chunk(*task.job, scratch)) {
        }
    }
}

void DirWalker::list(DirJob& job, Scratch& scratch) {
    job.reuse(take_spare(scratch));
    const Clock::time_point start = Clock::now();
    const std::size_t calls = scratch.reader.list(job);
    note_run(ReaderCount::Run::Listing, calls, Clock::now() - start);
    job.subdirs.resize(settle_listing(job.listing));
    if (const std::shared_ptr<DirJob>& parent = job.place.parent) {
        // Only a directory with entries has its path asked for, and many have none.
        if (!job.listing.entries.empty()) {
            const std::string_view name = job.place.name;
            job.place.path = parent->listing.lossy_names
                                 ? parent->place.path.child(raw_name_text(name))
                                 : parent->place.path.child(name);
        }
        job.place.name = {};
        parent->handle.end_use();
        job.place.parent.reset();
    }
    // Threads share a directory for its entries' calls, and that pays only where those calls
    // wait themselves, as each does on a file server. On a cold local disk a listing waits for
    // its directory's blocks, but its entries' metadata mostly comes in with the first one's
    // read (a local file system keeps them together and reads them together), and sharing the
    // directory then only moves its data between processors, while the builder takes its
    // entries one by one.
    job.chunks.plan(job.listing.entries.size(),
                    readers_.entries_wait() ? WAITING_CHUNK_ENTRIES : CHUNK_ENTRIES);
    const std::size_t chunks = job.chunks.count;
    if (chunks == 0) {
        job.handle.handle.close();
    } else {
        job.handle.uses.store(1, std::memory_order_relaxed);  // the chunks', together
    }
    if (chunks > 1) {
        scratch.tasks.assign(chunks - 1, Task{job.shared_from_this(), false, job.place.order});
        push(scratch.tasks);
    }
    job.chunks.listed.raise();
}

bool DirWalker::read_next_chunk(DirJob& job, Scratch& scratch) {
    const std::size_t chunk = job.chunks.next.fetch_add(1, std::memory_order_relaxed);
    if (chunk >= job.chunks.count) return false;
    const std::size_t begin = chunk * job.chunks.entries;
    const std::size_t end = std::min(job.listing.entries.size(), begin + job.chunks.entries);
    const Clock::time_point start = Clock::now();
    const std::size_t calls = scratch.reader.read_entries(job, begin, end);
    const Clock::duration took = Clock::now() - start;
    const std::size_t files = find_subdirectories(job, begin, end, scratch);
    report(job, begin, end, files, scratch);
    push(scratch.tasks);
    if (job.chunks.count == 1 && !readers_.grown()) build_list(job, scratch.arena, scratch.sort);
    job.chunks.done(chunk).raise();
    if (job.chunks.left.fetch_sub(1, std::memory_order_acq_rel) == 1) job.handle.end_use();
    note_run(ReaderCount::Run::Entries, calls, took);
    return true;
}

std::size_t DirWalker::find_subdirectories(DirJob& job, std::size_t begin, std::size_t end,
                                           Scratch& scratch) {
    std::size_t files = 0;
    scratch.tasks.clear();
    for (std::size_t i = begin; i < end; ++i) {
        const EntryKind kind = job.listing.entries[i].kind;
        files += kind == EntryKind::File;
        if (kind != EntryKind::Dir) continue;
        std::shared_ptr<DirJob> child = make_subdirectory(job, i, jobs_);
        // The chunk's own use keeps the handle open meanwhile; the subdirectory will be opened
        // through it.
        job.handle.uses.fetch_add(1, std::memory_order_relaxed);
        const WalkOrder order = child->place.order;
        scratch.tasks.push_back({std::move(child), true, order});
    }
    return files;
}

void DirWalker::note_run(ReaderCount::Run run, std::size_t calls, std::chrono::nanoseconds took) {
    if (!readers_.report(run, calls, took, tasks_queued_.load(std::memory_order_relaxed))) return;
    const std::lock_guard lock(mutex_);
    const unsigned allowed = readers_.allowed();
    start_threads(allowed);
    // Only the threads now allowed, and only those parked, are woken.
    for (unsigned i = 0; i < allowed && i < threads_.size(); ++i) threads_[i].parked->notify_one();
}

// Moves `tasks` to the shared heap, leaving `tasks` empty.
void DirWalker::push(std::vector<Task>& tasks) {
    // Without a pool the builder does every task in its own time and never takes one from the
    // heap, where they would hold their jobs until the walk ends.
    if (readers_.allowed() == 0) tasks.clear();
    if (tasks.empty()) return;
    {
        const std::lock_guard lock(mutex_);
        for (Task& task : tasks) {
            tasks_.push_back(std::move(task));
            std::push_heap(tasks_.begin(), tasks_.end(), later);
        }
        tasks_queued_.store(true, std::memory_order_relaxed);
    }
    if (tasks.size() == 1) {
        wake_.notify_one();
    } else {
        wake_.notify_all();
    }
    tasks.clear();
}

void DirWalker::await_listing(DirJob& job) {
    if (!job.chunks.claimed.exchange(true, std::memory_order_acq_rel)) {
        list(job, builder_scratch_);
        return;
    }
    while (!job.chunks.listed.is_raised()) {
        if (!run_waiting_task()) job.chunks.listed.wait();
    }
}

void DirWalker::await_chunk(DirJob& job, std::size_t chunk) {
    WaitFlag& done = job.chunks.done(chunk);
    while (!done.is_raised()) {
        if (!read_next_chunk(job, builder_scratch_) && !run_waiting_task()) done.wait();
    }
}

void DirWalker::await_all_chunks(DirJob& job) {
    for (std::size_t chunk = 0; chunk < job.chunks.count; ++chunk) await_chunk(job, chunk);
    if (job.chunks.count > 1 && job.listing.by_size) {
        build_list(job, builder_scratch_.arena, builder_scratch_.sort);
    }
}

// The threads that read report what they read, not the builder: the count and the path then
// keep moving while the builder is held up in a listing of its own.
void DirWalker::report(const DirJob& job, std::size_t begin, std::size_t end, std::size_t files,
                       Scratch& scratch) {
    // Counted at once: the next thing this thread does may be to wait on a slow disk.
    progress_.files_scanned.fetch_add(files, std::memory_order_relaxed);
    const std::uint64_t before = scratch.entries_read;
    scratch.entries_read += end - begin;
    if (before != 0 &&
        before / PATH_PUBLISH_INTERVAL == scratch.entries_read / PATH_PUBLISH_INTERVAL)
        return;
    const Listing& listing = job.listing;
    const std::string_view raw = listing.entry_name(listing.entries[end - 1]);
    std::string path = join_path(job.place.path.text(),
                                 listing.lossy_names ? raw_name_text(raw) : std::string(raw));
    const std::lock_guard lock(progress_.current_path_mutex);
    progress_.current_path = std::move(path);
}

// Only the builder recycles: it keeps what it gives up for its own next listings, and hands the
// pool a batch once it holds two.
void DirWalker::recycle(DirJob& job) {
    ListingStorage storage = job.give_up_listing();
    const bool small = storage.entries.capacity() <= MAX_SPARE_ENTRIES &&
                       storage.subdirs.capacity() <= MAX_SPARE_ENTRIES &&
                       storage.names.capacity() <= MAX_SPARE_NAME_BYTES;
    if (!small) return;
    std::vector<ListingStorage>& mine = builder_scratch_.spares;
    mine.push_back(std::move(storage));
    if (mine.size() < 2 * SPARE_BATCH) return;
    const std::lock_guard lock(spares_mutex_);
    for (std::size_t i = 0; i < SPARE_BATCH && spares_.size() < MAX_SPARES; ++i) {
        spares_.push_back(std::move(mine.back()));
        mine.pop_back();
    }
    mine.resize(SPARE_BATCH);  // what the pool has no room for is freed
}

ListingStorage DirWalker::take_spare(Scratch& scratch) {
    std::vector<ListingStorage>& mine = scratch.spares;
    if (mine.empty()) {
        const std::lock_guard lock(spares_mutex_);
        for (std::size_t i = 0; i < SPARE_BATCH && !spares_.empty(); ++i) {
            mine.push_back(std::move(spares_.back()));
            spares_.pop_back();
        }
    }
    if (mine.empty()) return {};
    ListingStorage storage = std::move(mine.back());
    mine.pop_back();
    return storage;
}

}  // namespace tarvok
