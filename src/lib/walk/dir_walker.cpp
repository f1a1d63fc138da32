#include "walk/dir_walker.hpp"

#include <algorithm>
#include <string>
#include <system_error>
#include <utility>

#include "base/path_rules.hpp"
#include "base/raw_name.hpp"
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

DirWalker::DirWalker(std::string_view root_path, unsigned threads, ScanProgress& progress,
                     const ReadOptions& options)
    : jobs_(MAX_SPARE_JOBS),
      progress_(progress),
      root_path_(root_path),
      root_(std::make_shared<DirJob>()),
      builder_scratch_(std::make_unique<DirReader>(root_path, options)) {
    root_->place.name = root_path_;
    root_->place.path = DirPath::whole(root_path);
    for (unsigned i = 0; i < threads; ++i) {
        try {
            threads_.emplace_back(&DirWalker::run_worker, this,
                                  builder_scratch_.reader->for_another_thread());
        } catch (const std::system_error&) {
            break;  // fewer helpers: the builder does what the pool does not
        }
    }
}

DirWalker::~DirWalker() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void DirWalker::run_worker(std::unique_ptr<DirReader> reader) {
    Scratch scratch(std::move(reader));
    while (true) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (stopping_) return;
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
    const std::size_t chunks = (job.listing.entries.size() + CHUNK_ENTRIES - 1) / CHUNK_ENTRIES;
    job.chunks.plan(chunks);
    if (chunks == 0) {
        scratch.reader->close(job.handle.handle);
    } else {
        job.handle.uses.store(1, std::memory_order_relaxed);  // the chunks', together
    }
    if (chunks > 1) {
        scratch.tasks.assign(chunks - 1, Task{job.shared_from_this(), false});
        push(scratch.tasks);
    }
    job.chunks.listed.raise();
}

bool DirWalker::read_next_chunk(DirJob& job, Scratch& scratch) {
    const std::size_t chunk = job.chunks.next.fetch_add(1, std::memory_order_relaxed);
    if (chunk >= job.chunks.count) return false;
    const std::size_t begin = chunk * CHUNK_ENTRIES;
    const std::size_t end = std::min(job.listing.entries.size(), begin + CHUNK_ENTRIES);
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
    // Reversed: the stack hands out the first subdirectory first, as the builder needs them.
    for (auto it = scratch.found.rbegin(); it != scratch.found.rend(); ++it)
        scratch.tasks.push_back({std::move(*it), true});
    push(scratch.tasks);
    if (job.chunks.count == 1) build_list(job, scratch.arena, scratch.sort);
    job.chunks.done(chunk).raise();
    if (job.chunks.left.fetch_sub(1, std::memory_order_acq_rel) == 1) release_handle(job, scratch);
    return true;
}

void DirWalker::release_handle(DirJob& job, Scratch& scratch) {
    if (job.handle.release()) scratch.reader->close(job.handle.handle);
}

// Moves `tasks` to the shared stack, leaving `tasks` empty.
void DirWalker::push(std::vector<Task>& tasks) {
    // Without a pool the builder does every task in its own time and never takes one from the
    // stack, where they would hold their jobs until the walk ends.
    if (threads_.empty()) tasks.clear();
    if (tasks.empty()) return;
    {
        const std::lock_guard lock(mutex_);
        for (Task& task : tasks) tasks_.push_back(std::move(task));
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
