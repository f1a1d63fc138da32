#include "walk/dir_walker.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "base/path_rules.hpp"
#include "base/raw_name.hpp"
#include "system/executor.hpp"
#include "walk/built_list.hpp"

namespace tarvok {
namespace {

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

DirWalker::DirWalker(std::string_view root_path, PoolSize pool, ScanProgress& progress,
                     const ReadOptions& options)
    : jobs_(MAX_SPARE_JOBS),
      grows_(pool.grows),
      first_threads_(pool.threads),
      quota_(pool.threads, pool.threads),
      allowed_(pool.threads),
      progress_(progress),
      root_path_(root_path),
      root_(std::make_shared<DirJob>()),
      builder_scratch_(std::make_unique<DirReader>(root_path, options), true) {
    root_->place.name = root_path_;
    root_->place.path = DirPath::whole(root_path);
    // The builder reads too: the pool is one thread short of the readers the storage bears.
    const unsigned most =
        std::max(pool.threads, std::max(1u, builder_scratch_.reader->most_readers()) - 1);
    if (grows_) quota_ = ReaderQuota(pool.threads, most);
    const std::lock_guard lock(mutex_);
    start_threads(pool.threads);
    // Fewer helpers than asked for: the builder does what the pool does not.
    first_threads_ = static_cast<unsigned>(threads_.size());
}

DirWalker::~DirWalker() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    parked_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

std::size_t DirWalker::threads_started() {
    const std::lock_guard lock(mutex_);
    return threads_.size();
}

void DirWalker::start_threads(unsigned count) {
    while (!stopping_ && threads_.size() < count) {
        const auto index = static_cast<unsigned>(threads_.size());
        auto thread =
            start_joinable([this, index, lists = index < first_threads_,
                            reader = builder_scratch_.reader->for_another_thread()]() mutable {
                run_worker(index, lists, std::move(reader));
            });
        if (!thread) {
            quota_.cap(static_cast<unsigned>(threads_.size()));
            allowed_.store(quota_.allowed(), std::memory_order_relaxed);
            return;
        }
        threads_.push_back(std::move(*thread));
    }
}

void DirWalker::run_worker(unsigned index, bool builds_lists, std::unique_ptr<DirReader> reader) {
    Scratch scratch(std::move(reader), builds_lists);
    while (true) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            while (!stopping_ && (index >= quota_.allowed() || tasks_.empty())) {
                if (index < quota_.allowed()) {
                    wake_.wait(lock);
                    continue;
                }
                // The wake-up meant for a thread that may take the task came here: pass it on.
                if (!tasks_.empty()) wake_.notify_one();
                parked_.wait(lock);
            }
            if (stopping_) return;
            std::pop_heap(tasks_.begin(), tasks_.end(), later);
            task = std::move(tasks_.back());
            tasks_.pop_back();
        }
        run(task, scratch);
    }
}

bool DirWalker::run_waiting_task() {
    Task task;
    {
        const std::lock_guard lock(mutex_);
        if (tasks_.empty()) return false;
        std::pop_heap(tasks_.begin(), tasks_.end(), later);
        task = std::move(tasks_.back());
        tasks_.pop_back();
    }
    run(task, builder_scratch_);
    return true;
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
    const bool opened_when_found = job.handle.handle.is_open();
    scratch.reader->list(job);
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
        if (!opened_when_found) release_handle(*parent, scratch);
        job.place.parent.reset();
    }
    job.chunks.plan(job.listing.entries.size(),
                    entries_wait(*scratch.reader) ? WAITING_CHUNK_ENTRIES : CHUNK_ENTRIES);
    const std::size_t chunks = job.chunks.count;
    if (chunks == 0) {
        scratch.reader->close(job.handle.handle);
    } else {
        job.handle.uses.store(1, std::memory_order_relaxed);  // the chunks', together
    }
    if (chunks > 1) {
        scratch.tasks.assign(chunks - 1, Task{job.shared_from_this(), false, job.place.order});
        push(scratch.tasks);
    }
    job.chunks.listed.raise();
    note_calls(*scratch.reader);
}

// Threads share a directory for its entries' calls, and that pays only where those calls wait
// themselves, as each does on a file server. On a cold local disk a listing waits for its
// directory's blocks, but its entries' metadata mostly comes in with the first one's read (a
// local file system keeps them together and reads them together), and sharing the directory
// then only moves its data between processors and the tree's builder takes its entries one by
// one. A reader that has read no entries yet goes by the listing it just made.
bool DirWalker::entries_wait(const DirReader& reader) {
    return reader.entries_waited().value_or(reader.waited().value_or(false));
}

bool DirWalker::read_next_chunk(DirJob& job, Scratch& scratch) {
    const std::size_t chunk = job.chunks.next.fetch_add(1, std::memory_order_relaxed);
    if (chunk >= job.chunks.count) return false;
    const std::size_t begin = chunk * job.chunks.entries;
    const std::size_t end = std::min(job.listing.entries.size(), begin + job.chunks.entries);
    scratch.found.clear();
    const std::size_t files = scratch.reader->read_entries(job, begin, end, scratch.found, jobs_);
    // The chunk's own use keeps the handle open meanwhile; a subdirectory not opened yet will be
    // opened through it.
    for (const std::shared_ptr<DirJob>& child : scratch.found) {
        if (!child->handle.handle.is_open())
            job.handle.uses.fetch_add(1, std::memory_order_relaxed);
    }
    report(job, begin, end, files, scratch);
    scratch.tasks.clear();
    for (std::shared_ptr<DirJob>& child : scratch.found) {
        const WalkOrder order = child->place.order;
        scratch.tasks.push_back({std::move(child), true, order});
    }
    push(scratch.tasks);
    if (job.chunks.count == 1 && scratch.builds_lists && !grown_.load(std::memory_order_relaxed))
        build_list(job, scratch.arena, scratch.sort);
    job.chunks.done(chunk).raise();
    if (job.chunks.left.fetch_sub(1, std::memory_order_acq_rel) == 1) release_handle(job, scratch);
    note_calls(*scratch.reader);
    return true;
}

void DirWalker::note_calls(const DirReader& reader) {
    const std::optional<bool> run = reader.waited();
    if (!grows_ || !run) return;  // a run of no calls tells nothing of the storage
    const bool waited = *run;
    // From the caches, with the first threads alone: the common case costs no lock.
    if (!waited && !grown_.load(std::memory_order_relaxed)) return;
    // And where calls keep waiting, with every thread allowed: one more that waited would
    // change nothing.
    if (waited && waits_change_nothing_.load(std::memory_order_relaxed)) return;
    bool more = false;
    {
        const std::lock_guard lock(mutex_);
        const unsigned before = quota_.allowed();
        // Without a pool thread nothing is queued: the builder does all, and a run that waited
        // is reason enough for one.
        quota_.report(waited, before == 0 || !tasks_.empty());
        more = quota_.allowed() > before;
        if (more) start_threads(quota_.allowed());
        allowed_.store(quota_.allowed(), std::memory_order_relaxed);
        grown_.store(quota_.grown(), std::memory_order_relaxed);
        waits_change_nothing_.store(quota_.waits_change_nothing(), std::memory_order_relaxed);
    }
    if (more) parked_.notify_all();
}

void DirWalker::release_handle(DirJob& job, Scratch& scratch) {
    if (job.handle.release()) scratch.reader->close(job.handle.handle);
}

// Moves `tasks` to the shared heap, leaving `tasks` empty.
void DirWalker::push(std::vector<Task>& tasks) {
    // Without a pool the builder does every task in its own time and never takes one from the
    // heap, where they would hold their jobs until the walk ends.
    if (allowed_.load(std::memory_order_relaxed) == 0) tasks.clear();
    if (tasks.empty()) return;
    {
        const std::lock_guard lock(mutex_);
        for (Task& task : tasks) {
            tasks_.push_back(std::move(task));
            std::push_heap(tasks_.begin(), tasks_.end(), later);
        }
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
