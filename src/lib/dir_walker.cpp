#include "dir_walker.hpp"

#include <string>
#include <system_error>
#include <utility>

#include "flag_wait.hpp"

namespace tarvok {
namespace {

constexpr std::size_t READ_BUFFER_BYTES = 64 * 1024;

}  // namespace

DirWalker::DirWalker(std::string_view root_path, unsigned threads)
    : root_(std::make_shared<DirJob>()) {
    consumer_scratch_.buffer.resize(READ_BUFFER_BYTES);
    system_listing::allow_many_handles();
    root_->name = std::string(root_path);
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
    Scratch scratch;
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
        if (!task.list) {
            help(*task.job, scratch);
        } else if (!task.job->claimed.exchange(true, std::memory_order_acq_rel)) {
            list(*task.job, scratch);
            while (help(*task.job, scratch)) {
            }
        }
    }
}

void DirWalker::list(DirJob& job, Scratch& scratch) {
    list_directory(job, scratch.buffer);
    if (job.chunk_count > 1) {
        scratch.tasks.assign(job.chunk_count - 1, Task{job.shared_from_this(), false});
        push(scratch.tasks);
    }
    raise_and_wake(job.listed);
}

bool DirWalker::help(DirJob& job, Scratch& scratch) {
    const std::size_t chunk = job.next_chunk.fetch_add(1, std::memory_order_relaxed);
    if (chunk >= job.chunk_count) return false;
    scratch.found.clear();
    stat_chunk(job, chunk, scratch.found);
    scratch.tasks.clear();
    // Reversed: the stack hands out the first subdirectory first, as the consumer needs them.
    for (auto it = scratch.found.rbegin(); it != scratch.found.rend(); ++it)
        scratch.tasks.push_back({std::move(*it), true});
    push(scratch.tasks);
    raise_and_wake(job.chunk_done[chunk]);
    if (job.chunks_left.fetch_sub(1, std::memory_order_acq_rel) == 1) job.handle.reset();
    return true;
}

// Moves `tasks` to the shared stack, leaving `tasks` empty.
void DirWalker::push(std::vector<Task>& tasks) {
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
    wait_until_raised(job.listed);
}

void DirWalker::await_chunk(DirJob& job, std::size_t chunk) {
    while (!job.chunk_done[chunk].load(std::memory_order_acquire)) {
        if (!help(job, consumer_scratch_)) wait_until_raised(job.chunk_done[chunk]);
    }
}

}  // namespace tarvok
