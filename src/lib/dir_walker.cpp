#include "dir_walker.hpp"

#include <algorithm>
#include <string>
#include <system_error>
#include <utility>

#include "utf8.hpp"

namespace tarvok {
namespace {

constexpr std::size_t READ_BUFFER_BYTES = 64 * 1024;
// Spare listings come back as the consumer leaves directories, while the pool reads some dozens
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
// Subdirectories opened ahead of their listing, at most: a small share of the handles any
// system allows a process, and some hundreds more than the pool reads ahead of the tree.
constexpr std::ptrdiff_t MAX_EARLY_HANDLES = 512;

}  // namespace

DirWalker::DirWalker(std::string_view root_path, unsigned threads, ScanProgress& progress)
    : jobs_(MAX_SPARE_JOBS),
      progress_(progress),
      root_path_(root_path),
      early_handles_(system_listing::may_open_early(root_path) ? MAX_EARLY_HANDLES : 0),
      root_(std::make_shared<DirJob>()),
      consumer_scratch_(early_handles_) {
    consumer_scratch_.buffer.resize(READ_BUFFER_BYTES);
    system_listing::allow_many_handles();
    root_->name = root_path_;
    root_->path = DirPath::whole(root_path);
    for (unsigned i = 0; i < threads; ++i) {
        try {
            threads_.emplace_back([this] { run_worker(); });
        } catch (const std::system_error&) {
            break;  // fewer helpers: the consumer does what the pool does not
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

void DirWalker::run_worker() {
    Scratch scratch(early_handles_);
    scratch.buffer.resize(READ_BUFFER_BYTES);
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
    run(task, consumer_scratch_);
    return true;
}

void DirWalker::run(Task& task, Scratch& scratch) {
    if (!task.list) {
        help(*task.job, scratch);
    } else if (!task.job->claimed.exchange(true, std::memory_order_acq_rel)) {
        list(*task.job, scratch);
        while (help(*task.job, scratch)) {
        }
    }
}

void DirWalker::list(DirJob& job, Scratch& scratch) {
    job.reuse(take_spare(scratch));
    list_directory(job, scratch.buffer, scratch.handles);
    if (job.chunk_count > 1) {
        scratch.tasks.assign(job.chunk_count - 1, Task{job.shared_from_this(), false});
        push(scratch.tasks);
    }
    job.listed.raise();
}

bool DirWalker::help(DirJob& job, Scratch& scratch) {
    const std::size_t chunk = job.next_chunk.fetch_add(1, std::memory_order_relaxed);
    if (chunk >= job.chunk_count) return false;
    scratch.found.clear();
    const std::size_t files = stat_chunk(job, chunk, scratch.found, jobs_, scratch.handles);
    report(job, chunk, files, scratch);
    scratch.tasks.clear();
    // Reversed: the stack hands out the first subdirectory first, as the consumer needs them.
    for (auto it = scratch.found.rbegin(); it != scratch.found.rend(); ++it)
        scratch.tasks.push_back({std::move(*it), true});
    push(scratch.tasks);
    if (job.chunk_count == 1) build_list(job, scratch);
    job.chunk_done(chunk).raise();
    if (job.chunks_left.fetch_sub(1, std::memory_order_acq_rel) == 1)
        job.release_handle(scratch.handles);
    return true;
}

// Builds the list the consumer would, entry by entry, and settles it as the consumer would on
// leaving a directory of files alone: the consumer then takes the list instead of the entries.
void DirWalker::build_list(DirJob& job, Scratch& scratch) {
    if (job.lossy_names || job.read_error != 0) return;
    bool files_alone = true;
    for (const DirEntry& entry : job.entries) {
        if (entry.kind == EntryKind::Failed) return;
        files_alone = files_alone && entry.kind == EntryKind::File;
    }
    if (job.by_size) order_by_size(job);
    const ChildList::Editor list = job.built_list.mut();
    list.reserve(job.entries.size(), job.names.size(), scratch.arena);
    list.set_directory(job.path);
    for (const DirEntry& entry : job.entries) {
        const bool is_dir = entry.kind == EntryKind::Dir;
        list.append(job.entry_name(entry), is_dir, is_dir ? 0 : entry.value);
    }
    if (!files_alone) return;
    job.built_size = total_size(job.built_list);
    if (!job.by_size) list.sort_by_size(scratch.sort);
    job.built_settled = true;
}

// Moves `tasks` to the shared stack, leaving `tasks` empty.
void DirWalker::push(std::vector<Task>& tasks) {
    // Without a pool the consumer does every task in its own time and never takes one from the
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
    if (!job.claimed.exchange(true, std::memory_order_acq_rel)) {
        list(job, consumer_scratch_);
        return;
    }
    while (!job.listed.is_raised()) {
        if (!run_waiting_task()) job.listed.wait();
    }
}

void DirWalker::await_chunk(DirJob& job, std::size_t chunk) {
    while (!job.chunk_done(chunk).is_raised()) {
        if (!help(job, consumer_scratch_) && !run_waiting_task()) job.chunk_done(chunk).wait();
    }
}

void DirWalker::await_all_chunks(DirJob& job) {
    for (std::size_t chunk = 0; chunk < job.chunk_count; ++chunk) await_chunk(job, chunk);
    if (job.chunk_count > 1 && job.by_size) build_list(job, consumer_scratch_);
}

// The threads that read report what they read, not the thread building the tree: the count and
// the path then keep moving while that thread is held up in a listing of its own.
void DirWalker::report(const DirJob& job, std::size_t chunk, std::size_t files, Scratch& scratch) {
    const std::size_t begin = chunk * CHUNK_ENTRIES;
    const std::size_t end = std::min(job.entries.size(), begin + CHUNK_ENTRIES);
    // Counted at once: the next thing this thread does may be to wait on a slow disk.
    progress_.files_scanned.fetch_add(files, std::memory_order_relaxed);
    const std::uint64_t before = scratch.entries_read;
    scratch.entries_read += end - begin;
    if (before != 0 &&
        before / PATH_PUBLISH_INTERVAL == scratch.entries_read / PATH_PUBLISH_INTERVAL)
        return;
    const std::string_view raw = job.entry_name(job.entries[end - 1]);
    std::string path =
        join_path(job.path.text(), job.lossy_names ? to_utf8_lossy(raw) : std::string(raw));
    const std::lock_guard lock(progress_.current_path_mutex);
    progress_.current_path = std::move(path);
}

// Only the consumer recycles: it keeps what it gives up for its own next listings, and hands
// the pool a batch once it holds two.
void DirWalker::recycle(DirJob& job) {
    ListingStorage storage = job.give_up_listing();
    const bool small = storage.entries.capacity() <= MAX_SPARE_ENTRIES &&
                       storage.subdirs.capacity() <= MAX_SPARE_ENTRIES &&
                       storage.names.capacity() <= MAX_SPARE_NAME_BYTES;
    if (!small) return;
    std::vector<ListingStorage>& mine = consumer_scratch_.spares;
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
