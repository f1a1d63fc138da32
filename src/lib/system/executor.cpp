#include "system/executor.hpp"

#include <algorithm>
#include <new>
#include <system_error>

namespace tarvok {
namespace executor_detail {

std::unique_ptr<Job> start_detached(std::unique_ptr<Job> job, std::string& reason) {
    // The thread's copy of the lambda holds only the pointer: a refused start destroys that copy
    // and leaves the job whole, for the caller.
    Job* const raw = job.release();
    try {
        std::thread([raw] { std::unique_ptr<Job>(raw)->run(); }).detach();
        return nullptr;
    } catch (const std::system_error& error) {
        reason = error.what();
    } catch (const std::bad_alloc&) {
        reason = std::make_error_code(std::errc::not_enough_memory).message();
    }
    return std::unique_ptr<Job>(raw);
}

std::optional<std::thread> start_owned(std::unique_ptr<Job> job) {
    Job* const raw = job.release();
    try {
        return std::thread([raw] { std::unique_ptr<Job>(raw)->run(); });
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    delete raw;
    return std::nullopt;
}

}  // namespace executor_detail

struct PartsPool::Pass {
    Pass(const std::function<void(std::size_t)>& w, std::size_t parts)
        : work(&w), unfinished(parts) {}
    const std::function<void(std::size_t)>* work;
    std::size_t unfinished;  // under the pool's lock
    std::condition_variable finished;
};

PartsPool::PartsPool(std::size_t most) : most_(most) {}

PartsPool::~PartsPool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

std::size_t PartsPool::threads() const {
    const std::lock_guard lock(mutex_);
    return threads_.size();
}

void PartsPool::run_parts(std::size_t count, const std::function<void(std::size_t)>& work) {
    if (count == 0) return;
    auto pass = std::make_shared<Pass>(work, count);
    {
        const std::lock_guard lock(mutex_);
        for (std::size_t i = 1; i < count; ++i) parts_.push_back({pass, i});
        grow_to(count - 1);
    }
    wake_.notify_all();
    work(0);
    std::unique_lock lock(mutex_);
    --pass->unfinished;
    // Parts no pool thread has taken yet are ours: waiting for one to wake costs more.
    while (true) {
        const auto mine = std::find_if(parts_.begin(), parts_.end(),
                                       [&](const Part& part) { return part.pass == pass; });
        if (mine == parts_.end()) break;
        Part part = std::move(*mine);
        parts_.erase(mine);
        run_one(lock, std::move(part));
    }
    pass->finished.wait(lock, [&] { return pass->unfinished == 0; });
}

void PartsPool::run_one(std::unique_lock<std::mutex>& lock, Part part) {
    lock.unlock();
    (*part.pass->work)(part.index);
    lock.lock();
    if (--part.pass->unfinished == 0) part.pass->finished.notify_all();
}

// Counted idle from its start (grow_to), and again each time it is done with a part.
void PartsPool::serve() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !parts_.empty(); });
        --idle_;
        if (parts_.empty()) return;  // stopping
        Part part = std::move(parts_.front());
        parts_.pop_front();
        run_one(lock, std::move(part));
        ++idle_;
    }
}

// Under mutex_. A refused start leaves the parts to the threads there are and the asker.
void PartsPool::grow_to(std::size_t wanted) {
    wanted = std::min(wanted, most_);
    while (threads_.size() < wanted && idle_ < parts_.size()) {
        auto thread = start_joinable([this] { serve(); });
        if (!thread) return;
        threads_.push_back(std::move(*thread));
        ++idle_;
    }
}

}  // namespace tarvok
