#include <fcntl.h>
#include <linux/io_uring.h>
#include <linux/openat2.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <thread>
#include <vector>

#include "system/dir_handle.hpp"
#include "system/handle_batch_linux.hpp"

namespace tarvok {
namespace {

constexpr unsigned RING_ENTRIES = 64;
constexpr std::size_t CLOSE_BATCH = 8;
// The result given for an entry the kernel never took.
constexpr int NOT_RUN = INT_MIN;
#if defined(__SANITIZE_THREAD__)
// The thread checker follows each descriptor through the calls it wraps, and a close made by
// the kernel from the queue is none of them: it would take the number's next use for a race.
constexpr bool CLOSE_IN_BATCHES = false;
#else
constexpr bool CLOSE_IN_BATCHES = true;
#endif

// A queue of calls shared with the kernel (io_uring), which runs a whole batch for one system
// call. Used without a library: the two calls a walk needs take less than a dependency would.
class Ring {
public:
    Ring() = default;
    Ring(const Ring&) = delete;
    Ring& operator=(const Ring&) = delete;
    ~Ring() { stop(); }

    // False where the kernel has no such queues, has them without opening and closing (before
    // 5.6), or refuses them, as some sandboxes do.
    bool start();
    [[nodiscard]] bool ready() const { return fd_ >= 0; }
    [[nodiscard]] std::size_t room() const { return entries_ - added_; }

    // The next entry of the batch, cleared; at most room() of them before run().
    io_uring_sqe& add(std::uint64_t tag);
    // Runs the batch and waits for all of it; `done(tag, result)` is called for each entry,
    // with NOT_RUN for one the kernel did not take.
    template <class Done>
    void run(Done&& done);

private:
    void stop();
    template <class T>
    T* at(void* map, std::uint32_t offset) {
        return reinterpret_cast<T*>(static_cast<char*>(map) + offset);
    }
    std::size_t reap(auto& done);

    int fd_ = -1;
    unsigned entries_ = 0;
    unsigned added_ = 0;
    void* sq_map_ = MAP_FAILED;
    void* cq_map_ = MAP_FAILED;
    std::size_t sq_bytes_ = 0;
    std::size_t cq_bytes_ = 0;
    io_uring_sqe* sqes_ = static_cast<io_uring_sqe*>(MAP_FAILED);
    std::uint32_t* sq_head_ = nullptr;
    std::uint32_t* sq_tail_ = nullptr;
    std::uint32_t sq_mask_ = 0;
    std::uint32_t* sq_array_ = nullptr;
    std::uint32_t* cq_head_ = nullptr;
    std::uint32_t* cq_tail_ = nullptr;
    std::uint32_t cq_mask_ = 0;
    io_uring_cqe* cqes_ = nullptr;
};

bool Ring::start() {
    io_uring_params params{};
    fd_ = static_cast<int>(::syscall(__NR_io_uring_setup, RING_ENTRIES, &params));
    if (fd_ < 0) return false;
    if ((params.features & IORING_FEAT_RW_CUR_POS) == 0) {  // came with open and close
        stop();
        return false;
    }
    entries_ = params.sq_entries;
    sq_bytes_ = params.sq_off.array + params.sq_entries * sizeof(std::uint32_t);
    cq_bytes_ = params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe);
    const bool one_map = (params.features & IORING_FEAT_SINGLE_MMAP) != 0;
    if (one_map) sq_bytes_ = cq_bytes_ = std::max(sq_bytes_, cq_bytes_);
    constexpr int PROTECTION = PROT_READ | PROT_WRITE;
    constexpr int FLAGS = MAP_SHARED | MAP_POPULATE;
    sq_map_ = ::mmap(nullptr, sq_bytes_, PROTECTION, FLAGS, fd_, IORING_OFF_SQ_RING);
    if (one_map) {
        cq_map_ = sq_map_;
    } else if (sq_map_ != MAP_FAILED) {
        cq_map_ = ::mmap(nullptr, cq_bytes_, PROTECTION, FLAGS, fd_, IORING_OFF_CQ_RING);
    }
    void* sqes =
        ::mmap(nullptr, entries_ * sizeof(io_uring_sqe), PROTECTION, FLAGS, fd_, IORING_OFF_SQES);
    sqes_ = static_cast<io_uring_sqe*>(sqes);
    if (sq_map_ == MAP_FAILED || cq_map_ == MAP_FAILED || sqes == MAP_FAILED) {
        stop();
        return false;
    }
    sq_head_ = at<std::uint32_t>(sq_map_, params.sq_off.head);
    sq_tail_ = at<std::uint32_t>(sq_map_, params.sq_off.tail);
    sq_mask_ = *at<std::uint32_t>(sq_map_, params.sq_off.ring_mask);
    sq_array_ = at<std::uint32_t>(sq_map_, params.sq_off.array);
    cq_head_ = at<std::uint32_t>(cq_map_, params.cq_off.head);
    cq_tail_ = at<std::uint32_t>(cq_map_, params.cq_off.tail);
    cq_mask_ = *at<std::uint32_t>(cq_map_, params.cq_off.ring_mask);
    cqes_ = at<io_uring_cqe>(cq_map_, params.cq_off.cqes);
    return true;
}

void Ring::stop() {
    if (sqes_ != MAP_FAILED) ::munmap(sqes_, entries_ * sizeof(io_uring_sqe));
    if (cq_map_ != MAP_FAILED && cq_map_ != sq_map_) ::munmap(cq_map_, cq_bytes_);
    if (sq_map_ != MAP_FAILED) ::munmap(sq_map_, sq_bytes_);
    if (fd_ >= 0) ::close(fd_);
    sqes_ = static_cast<io_uring_sqe*>(MAP_FAILED);
    sq_map_ = cq_map_ = MAP_FAILED;
    fd_ = -1;
}

io_uring_sqe& Ring::add(std::uint64_t tag) {
    // Only this thread writes the tail; the kernel reads it once the batch is submitted.
    const std::uint32_t index = (*sq_tail_ + added_++) & sq_mask_;
    io_uring_sqe& entry = sqes_[index];
    entry = {};
    entry.user_data = tag;
    sq_array_[index] = index;
    return entry;
}

template <class Done>
void Ring::run(Done&& done) {
    const std::uint32_t tail = *sq_tail_ + added_;
    __atomic_store_n(sq_tail_, tail, __ATOMIC_RELEASE);
    std::size_t unsubmitted = added_;
    std::size_t running = 0;
    added_ = 0;
    while (unsubmitted + running > 0) {
        const long submitted =
            ::syscall(__NR_io_uring_enter, fd_, unsubmitted, 1, IORING_ENTER_GETEVENTS, nullptr, 0);
        if (submitted >= 0) {
            unsubmitted -= static_cast<std::size_t>(submitted);
            running += static_cast<std::size_t>(submitted);
        } else if (errno != EINTR && errno != EAGAIN && errno != EBUSY) {
            // What was taken still completes and is waited for; what was not is given back
            // below. Never seen: the kernel refuses a batch only for a fault of ours.
            if (unsubmitted == 0) std::this_thread::yield();
            unsubmitted = 0;
        }
        running -= reap(done);
    }
    // Entries the kernel refused stay between its head and the tail: give each back undone.
    for (std::uint32_t i = __atomic_load_n(sq_head_, __ATOMIC_ACQUIRE); i != tail; ++i) {
        done(sqes_[sq_array_[i & sq_mask_]].user_data, NOT_RUN);
    }
    __atomic_store_n(sq_tail_, __atomic_load_n(sq_head_, __ATOMIC_ACQUIRE), __ATOMIC_RELEASE);
}

std::size_t Ring::reap(auto& done) {
    std::uint32_t head = *cq_head_;
    const std::uint32_t tail = __atomic_load_n(cq_tail_, __ATOMIC_ACQUIRE);
    std::size_t count = 0;
    for (; head != tail; ++head, ++count) {
        const io_uring_cqe& completion = cqes_[head & cq_mask_];
        done(completion.user_data, completion.res);
    }
    __atomic_store_n(cq_head_, head, __ATOMIC_RELEASE);
    return count;
}

}  // namespace

struct HandleBatch::State {
    // A close is tagged with its descriptor and this bit, an open with its name's index.
    static constexpr std::uint64_t CLOSE_BIT = std::uint64_t{1} << 63;

    void add_closes() {
        while (!to_close.empty() && ring.room() > 0) {
            const int fd = to_close.back();
            to_close.pop_back();
            io_uring_sqe& entry = ring.add(CLOSE_BIT | static_cast<std::uint32_t>(fd));
            entry.opcode = IORING_OP_CLOSE;
            entry.fd = fd;
        }
    }
    // A close the kernel did not take is made here; one that ran and failed is not retried,
    // since its number may already be another handle's.
    static void finish_close(std::uint64_t tag, int result) {
        if (result == NOT_RUN) ::close(static_cast<int>(tag & ~CLOSE_BIT));
    }

    Ring ring;
    std::vector<int> to_close;
    // Only an open whose path the caches resolve is made: one that would read the disk to find
    // its directory fails instead, so that a cold disk's reads are not made one after another
    // within a batch.
    open_how how{SUBDIR_OPEN_FLAGS, 0, RESOLVE_CACHED};
};

HandleBatch::HandleBatch(bool batching) : state_(std::make_unique<State>()) {
    if (batching) state_->ring.start();
}

HandleBatch::~HandleBatch() {
    flush();
}

bool HandleBatch::batching() const {
    return state_->ring.ready();
}

void HandleBatch::open_at(int parent_fd, std::span<const char* const> names, std::span<int> fds) {
    std::fill(fds.begin(), fds.end(), -1);
    State& state = *state_;
    if (!state.ring.ready()) return;
    std::size_t next = 0;
    while (next < names.size()) {
        state.add_closes();
        for (; next < names.size() && state.ring.room() > 0; ++next) {
            io_uring_sqe& entry = state.ring.add(next);
            entry.opcode = IORING_OP_OPENAT2;
            entry.fd = parent_fd;
            entry.addr = reinterpret_cast<std::uintptr_t>(names[next]);
            entry.addr2 = reinterpret_cast<std::uintptr_t>(&state.how);
            entry.len = sizeof state.how;
        }
        state.ring.run([&](std::uint64_t tag, int result) {
            if ((tag & State::CLOSE_BIT) != 0) {
                State::finish_close(tag, result);
            } else if (result >= 0) {
                fds[tag] = result;
            }
        });
    }
}

void HandleBatch::close_later(int fd) {
    if (fd < 0) return;
    State& state = *state_;
    if (!state.ring.ready() || !CLOSE_IN_BATCHES) {
        ::close(fd);
        return;
    }
    state.to_close.push_back(fd);
    if (state.to_close.size() >= CLOSE_BATCH) flush();
}

void HandleBatch::flush() {
    State& state = *state_;
    while (!state.to_close.empty()) {
        state.add_closes();
        state.ring.run(&State::finish_close);
    }
}

}  // namespace tarvok
