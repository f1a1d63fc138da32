#pragma once

// Every thread the program starts is started here, and the one answer to a start the system
// refuses (no memory for another stack, a limit on threads) is given here too: the work is done
// by the thread that asked. Only the parallelism is lost, never the work.
//
//  - run_apart(work): `work` on a thread of its own, detached and never waited for; refused,
//    it runs here before run_apart returns.
//  - try_run_apart(work): the same for work that must not run on the asking thread (a whole
//    scan would freeze the window): refused, it is not run, and the system's reason is returned.
//  - start_joinable(work): a thread its owner joins; none when refused, and the owner then does
//    the work itself (a pool that reads with fewer threads, a reader that reads when asked).
//  - PartsPool: one pass split in parts at once, on threads kept from pass to pass.
//
// A work item is any callable taking no arguments; it is moved in, and owned by whichever
// thread runs it. It must not let an exception out: failures are values.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace tarvok {

namespace executor_detail {

struct Job {
    virtual ~Job() = default;
    virtual void run() = 0;
};

template <class Work>
struct JobOf final : Job {
    explicit JobOf(Work&& w) : work(std::move(w)) {}
    void run() override { work(); }
    Work work;
};

template <class Work>
std::unique_ptr<Job> job_of(Work&& work) {
    return std::make_unique<JobOf<std::decay_t<Work>>>(std::forward<Work>(work));
}

// Hands `job` to a new detached thread, which then owns it. Refused, the job comes back unrun
// and `reason` holds why.
std::unique_ptr<Job> start_detached(std::unique_ptr<Job> job, std::string& reason);

// A thread that runs `job` and owns it; none, with the job destroyed unrun, when refused.
std::optional<std::thread> start_owned(std::unique_ptr<Job> job);

}  // namespace executor_detail

template <class Work>
void run_apart(Work&& work) {
    std::string reason;
    auto job =
        executor_detail::start_detached(executor_detail::job_of(std::forward<Work>(work)), reason);
    if (job) job->run();
}

// The system's reason when no thread could be started; the work is then dropped unrun.
template <class Work>
std::optional<std::string> try_run_apart(Work&& work) {
    std::string reason;
    if (!executor_detail::start_detached(executor_detail::job_of(std::forward<Work>(work)),
                                         reason)) {
        return std::nullopt;
    }
    return reason;
}

template <class Work>
std::optional<std::thread> start_joinable(Work&& work) {
    return executor_detail::start_owned(executor_detail::job_of(std::forward<Work>(work)));
}

// Destroys `value` on a thread of its own, so that freeing a tree of millions of nodes holds up
// nobody, then runs `after` there (to hand the memory freed back to the system, say); refused,
// both happen here.
template <class T, class After>
void drop_apart(T&& value, After after) {
    run_apart([held = std::make_unique<std::decay_t<T>>(std::forward<T>(value)),
               after = std::move(after)]() mutable {
        held.reset();
        after();
    });
}

template <class T>
void drop_apart(T&& value) {
    drop_apart(std::forward<T>(value), [] {});
}

// Runs the parts of a pass at once: the asking thread takes part 0 and whatever no pool thread
// has taken when it is done with its own, so a pass never waits for a thread to start or wake.
// Pool threads are started when a pass first needs them, up to `most` at once, and kept until
// the pool is destroyed. Passes may be run from several threads at the same time.
class PartsPool {
public:
    explicit PartsPool(std::size_t most);
    PartsPool(const PartsPool&) = delete;
    PartsPool& operator=(const PartsPool&) = delete;
    ~PartsPool();

    // work(0) to work(count - 1), each once; returns when all have returned.
    void run_parts(std::size_t count, const std::function<void(std::size_t)>& work);

    // Pool threads running now.
    [[nodiscard]] std::size_t threads() const;

private:
    struct Pass;
    struct Part {
        std::shared_ptr<Pass> pass;
        std::size_t index;
    };

    void serve();
    // Runs `part` outside `lock`, which is held before and after.
    static void run_one(std::unique_lock<std::mutex>& lock, Part part);
    void grow_to(std::size_t wanted);

    const std::size_t most_;
    mutable std::mutex mutex_;  // guards what follows
    std::condition_variable wake_;
    std::deque<Part> parts_;
    std::size_t idle_ = 0;  // pool threads not running a part
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace tarvok
