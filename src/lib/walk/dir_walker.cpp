#include "walk/dir_walker.hpp"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "base/path_rules.hpp"
#include "base/raw_name.hpp"
#include "system/disk_reads.hpp"
#include "system/executor.hpp"
#include "system/storage_below.hpp"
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

// On a local disk the builder reads too, whenever it would otherwise wait, so the pool is one
// thread short of the walkers asked for; elsewhere a call can hang for good, and the builder,
// which must end the walk, makes none. One per processor the scan may run on grows while the
// storage keeps calls waiting, as far as it bears; a number asked for is kept to.
namespace {

// What lies below the root, asked for on a thread of its own: the root's own lookup may hang,
// and a root that does not answer in time is taken for storage whose calls can hang for good.
StorageBelow storage_below_within(std::string_view root_path, std::chrono::milliseconds limit) {
    struct Answer {
        StorageBelow storage;
        WaitFlag given;
    };
    auto answer = std::make_shared<Answer>();
    run_apart([answer, root = std::string(root_path)] {
        answer->storage = storage_below(root);
        answer->given.raise();
    });
    if (!answer->given.wait_for(limit)) return {};
    return std::move(answer->storage);
}

}  // namespace

WalkSettings walk_settings(std::string_view root_path, const ScanOptions& options) {
    StorageBelow storage = storage_below_within(root_path, options.waits.give_up);
    WalkSettings settings;
    settings.builder_reads = storage.local;
    settings.waits = options.waits;
    settings.kernel_mounts = KernelMounts::ways_to(storage.kernel_interfaces);
    const unsigned builder = storage.local ? 1 : 0;
    if (options.threads != 0) {
        settings.first = settings.most = std::max(options.threads - builder, 1 - builder);
        return settings;
    }
    const unsigned processors = usable_processors();
    settings.first = std::max(processors - 1, 1 - builder);
    settings.most = std::max(settings.first, most_readers(storage.local, processors) - builder);
    if (storage.local) settings.disk_reads = bytes_read_from_disks;
    return settings;
}

DirWalker::DirWalker(std::string_view root_path, WalkSettings settings, ScanProgress& progress)
    : jobs_(std::make_shared<RecyclingPool>(MAX_SPARE_JOBS)),
      readers_(settings.first, settings.most, std::move(settings.disk_reads)),
      builder_reads_(settings.builder_reads),
      waits_(settings.waits),
      kernel_mounts_(std::move(settings.kernel_mounts)),
      progress_(progress),
      root_path_(root_path),
      root_(std::make_shared<DirJob>()),
      builder_scratch_(std::make_shared<ReaderSlot>(false)) {
    root_->place.name = root_path_;
    root_->place.path = DirPath::whole(root_path);
    if (!kernel_mounts_.empty()) root_->place.mounts = &kernel_mounts_;
    threads_.reserve(std::max(settings.first, settings.most));  // none unowned for want of room
    const std::lock_guard lock(mutex_);
    start_threads(settings.first);
    if (threads_.empty()) {
        builder_reads_ = true;  // the system starts no thread: the builder must
    } else if (!builder_reads_) {
        tasks_.push_back({root_, true, root_->place.order});
        tasks_queued_.store(true, std::memory_order_relaxed);
    }
}

// Threads still in a call are abandoned: every directory the builder needed is read, so theirs
// lie below one given up, or they hang.
DirWalker::~DirWalker() {
    using State = ReaderSlot::State;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        for (PoolThread& thread : threads_) {
            State idle = State::Idle;
            if (thread.slot->state.compare_exchange_strong(idle, State::Stopped)) continue;
            State calling = State::Calling;
            if (thread.slot->state.compare_exchange_strong(calling, State::Abandoned))
                thread.thread.detach();
        }
    }
    wake_.notify_all();
    for (PoolThread& thread : threads_) thread.parked->notify_one();
    for (PoolThread& thread : threads_) {
        if (thread.thread.joinable()) thread.thread.join();
    }
}

std::size_t DirWalker::threads_started() {
    const std::lock_guard lock(mutex_);
    return threads_started_;
}

// Fewer threads than asked for: the builder does what the pool does not.
void DirWalker::start_threads(unsigned count) {
    while (!stopping_ && threads_.size() < count) {
        if (!start_thread(static_cast<unsigned>(threads_.size()))) {
            readers_.cap(static_cast<unsigned>(threads_.size()));
            return;
        }
    }
}

bool DirWalker::start_thread(unsigned index) {
    auto slot = std::make_shared<ReaderSlot>(!builder_reads_);
    auto parked = std::make_unique<std::condition_variable>();
    // The thread holds the pool its jobs come from, and its slot: an abandoned one may outlive
    // the walk.
    auto thread = start_joinable([this, index, slot, jobs = jobs_] { run_worker(index, slot); });
    if (!thread) return false;
    PoolThread started{std::move(*thread), std::move(parked), std::move(slot)};
    if (index < threads_.size()) {
        threads_[index] = std::move(started);
    } else {
        threads_.push_back(std::move(started));
    }
    ++threads_started_;
    return true;
}

void DirWalker::run_worker(unsigned index, std::shared_ptr<ReaderSlot> slot) {
    try {
        Scratch scratch(slot);
        while (true) {
            Task task;
            {
                std::unique_lock lock(mutex_);
                while (!stopping_ && (index >= readers_.allowed() || tasks_.empty())) {
                    if (index < readers_.allowed()) {
                        wake_.wait(lock);
                        continue;
                    }
                    // The wake-up meant for a thread that may take the task came here: pass it.
                    if (!tasks_.empty()) wake_.notify_one();
                    threads_[index].parked->wait(lock);
                }
                if (stopping_) return;
                task = pop_task();
            }
            if (!run(task, scratch)) return;  // touching nothing of the walk's any more
        }
    } catch (...) {
        // Out of memory, mostly. A thread abandoned meanwhile leaves the walk alone.
        if (!end_calls(*slot)) return;
        failed_.store(true, std::memory_order_release);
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
    static_cast<void>(run(task, builder_scratch_));  // the builder's calls are never given up
    return true;
}

DirWalker::Task DirWalker::pop_task() {
    std::pop_heap(tasks_.begin(), tasks_.end(), later);
    Task task = std::move(tasks_.back());
    tasks_.pop_back();
    tasks_queued_.store(!tasks_.empty(), std::memory_order_relaxed);
    return task;
}

bool DirWalker::run(Task& task, Scratch& scratch) {
    DirJob& job = *task.job;
    bool read = false;
    if (!task.list) return read_next_chunk(job, scratch, read);
    if (job.chunks.claimed.exchange(true, std::memory_order_acq_rel)) return true;
    if (!list(job, scratch)) return false;
    do {
        if (!read_next_chunk(job, scratch, read)) return false;
    } while (read);
    return true;
}

// Only where calls may hang for good, and the builder watches them, is their state kept. An
// abandoned thread touches nothing of the walk's after its call: its slot says what to do.
bool DirWalker::begin_calls(Scratch& scratch, DirJob& job) {
    ReaderSlot& slot = *scratch.slot;
    if (!slot.watched) return true;
    slot.job.store(&job, std::memory_order_relaxed);
    // A run begun counts too, so that a stall is never taken for the last run's.
    slot.returned.store(slot.returned.load(std::memory_order_relaxed) + 1,
                        std::memory_order_relaxed);
    ReaderSlot::State idle = ReaderSlot::State::Idle;
    return slot.state.compare_exchange_strong(idle, ReaderSlot::State::Calling,
                                              std::memory_order_acq_rel);
}

bool DirWalker::end_calls(Scratch& scratch) {
    return !scratch.slot->watched || end_calls(*scratch.slot);
}

bool DirWalker::end_calls(ReaderSlot& slot) {
    using State = ReaderSlot::State;
    while (true) {
        State state = State::Calling;
        if (slot.state.compare_exchange_strong(state, State::Idle, std::memory_order_acq_rel))
            return true;
        if (state != State::Marking) return state != State::Abandoned;
        std::this_thread::yield();  // the builder is marking this thread's directory given up
    }
}

bool DirWalker::list(DirJob& job, Scratch& scratch) {
    const std::shared_ptr<DirJob> parent = job.place.parent.lock();
    const bool orphaned = job.place.order.depth > 0 && !parent;
    if (orphaned || (parent && parent->given_up.load(std::memory_order_acquire))) {
        job.given_up.store(true, std::memory_order_release);  // nobody waits on it
        return true;
    }
    job.reuse(take_spare(scratch));
    std::size_t calls = 0;
    const Clock::time_point start = Clock::now();
    // A kernel's interface is shown as an empty directory.
    if (job.place.mounts == nullptr || !job.place.mounts->mount_point) {
        if (!begin_calls(scratch, job)) return false;
        calls = scratch.reader.list(job, parent.get());
        if (!end_calls(scratch)) return false;
    }
    note_run(ReaderCount::Run::Listing, calls, Clock::now() - start);
    job.subdirs.resize(settle_listing(job.listing));
    if (parent) {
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
    return true;
}

bool DirWalker::read_next_chunk(DirJob& job, Scratch& scratch, bool& read) {
    read = false;
    if (job.given_up.load(std::memory_order_acquire)) return true;
    const std::size_t chunk = job.chunks.next.fetch_add(1, std::memory_order_relaxed);
    if (chunk >= job.chunks.count) return true;
    read = true;
    const std::size_t begin = chunk * job.chunks.entries;
    const std::size_t end = std::min(job.listing.entries.size(), begin + job.chunks.entries);
    const Clock::time_point start = Clock::now();
    if (!begin_calls(scratch, job)) return false;
    const std::size_t calls = scratch.reader.read_entries(job, begin, end);
    if (!end_calls(scratch)) return false;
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
        std::shared_ptr<DirJob> child = make_subdirectory(job, i, *jobs_);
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

bool DirWalker::await_listing(DirJob& job, const FileNode& node) {
    if (builder_reads_ && !job.chunks.claimed.exchange(true, std::memory_order_acq_rel)) {
        throw_if_failed();
        static_cast<void>(list(job, builder_scratch_));
        return true;
    }
    return await(job, job.chunks.listed, node, [this] { return run_waiting_task(); });
}

bool DirWalker::await_chunk(DirJob& job, std::size_t chunk, const FileNode& node) {
    return await(job, job.chunks.done(chunk), node, [this, &job] {
        bool read = false;
        static_cast<void>(read_next_chunk(job, builder_scratch_, read));
        return read || run_waiting_task();
    });
}

bool DirWalker::await_all_chunks(DirJob& job, const FileNode& node) {
    for (std::size_t chunk = 0; chunk < job.chunks.count; ++chunk) {
        if (!await_chunk(job, chunk, node)) return false;
    }
    if (job.chunks.count > 1 && job.listing.by_size) {
        build_list(job, builder_scratch_.arena, builder_scratch_.sort);
    }
    return true;
}

template <class Work>
bool DirWalker::await(DirJob& job, WaitFlag& flag, const FileNode& node, Work work) {
    // Often enough to show the path on time and to be told of a failure at once.
    const auto step =
        std::max<std::chrono::nanoseconds>(waits_.show_path / 4, std::chrono::milliseconds(1));
    std::optional<Clock::time_point> slept_since;
    bool showing = false;
    while (!flag.is_raised() && !job.given_up.load(std::memory_order_acquire)) {
        throw_if_failed();
        if (builder_reads_ && work()) continue;
        if (!slept_since) slept_since = Clock::now();
        if (flag.wait_for(step)) break;
        // Shown again at every step: a reader may have shown its own just as it was held.
        if (showing || Clock::now() - *slept_since >= waits_.show_path) {
            std::string path = node.path_text();
            path_held_.store(true, std::memory_order_relaxed);
            const std::lock_guard lock(progress_.current_path_mutex);
            progress_.current_path = std::move(path);
            showing = true;
        }
        if (!builder_reads_) {
            const std::lock_guard lock(mutex_);
            give_up_stuck_calls();
        }
    }
    if (showing) path_held_.store(false, std::memory_order_relaxed);
    throw_if_failed();
    return flag.is_raised();
}

void DirWalker::give_up_stuck_calls() {
    using State = ReaderSlot::State;
    const Clock::time_point now = Clock::now();
    for (unsigned i = 0; i < threads_.size(); ++i) {
        ReaderSlot& slot = *threads_[i].slot;
        const std::uint64_t returned = slot.returned.load(std::memory_order_relaxed);
        if (slot.state.load(std::memory_order_acquire) != State::Calling || returned != slot.seen) {
            slot.seen = returned;
            slot.seen_since = now;
            continue;
        }
        if (now - slot.seen_since < waits_.give_up) continue;
        // Marking holds the thread in its call, and with it the job it holds, until the mark is
        // made.
        State calling = State::Calling;
        if (!slot.state.compare_exchange_strong(calling, State::Marking, std::memory_order_acq_rel))
            continue;
        slot.job.load(std::memory_order_relaxed)->given_up.store(true, std::memory_order_release);
        slot.state.store(State::Abandoned, std::memory_order_release);
        threads_[i].thread.detach();
        if (!start_thread(i)) {
            threads_[i].thread = std::thread();  // its place stays empty
        }
    }
}

void DirWalker::throw_if_failed() const {
    if (failed_.load(std::memory_order_acquire)) throw std::bad_alloc();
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
    if (path_held_.load(std::memory_order_relaxed)) return;  // the builder shows what it waits on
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
