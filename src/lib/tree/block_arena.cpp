#include "tree/block_arena.hpp"

#include <algorithm>

#include "system/system_pages.hpp"

namespace tarvok {
namespace {

constexpr std::size_t FIRST_RUN_BYTES = 256 * 1024;
constexpr std::size_t MAX_RUN_BYTES = 32 * LARGE_RUN_BYTES;
constexpr std::size_t ALIGNMENT = 8;

}  // namespace

struct BlockArena::Run {
    Run* next;
    std::size_t bytes;
};

BlockArena* BlockArena::create() {
    auto* arena = new BlockArena;
    arena->next_run_bytes_ = FIRST_RUN_BYTES;
    return arena;
}

BlockArena::~BlockArena() {
    while (runs_ != nullptr) {
        Run* run = runs_;
        runs_ = run->next;
        give_back_pages(run, run->bytes);
    }
}

void* BlockArena::allocate(std::size_t bytes) {
    bytes = (bytes + ALIGNMENT - 1) / ALIGNMENT * ALIGNMENT;
    holds_.fetch_add(1, std::memory_order_relaxed);
    // A list as large as half a run gets a run of its own, leaving the current one in use.
    if (bytes > next_run_bytes_ / 2) return new_run(bytes) + 1;
    if (static_cast<std::size_t>(end_ - next_) < bytes) {
        Run* run = new_run(next_run_bytes_);
        next_ = reinterpret_cast<char*>(run + 1);
        end_ = reinterpret_cast<char*>(run) + run->bytes;
        // A scan that outgrows its first run is a large one: the next runs get the system's
        // large pages at once, rather than after a few more runs of small ones.
        next_run_bytes_ = std::clamp(next_run_bytes_ * 2, LARGE_RUN_BYTES, MAX_RUN_BYTES);
    }
    void* at = next_;
    next_ += bytes;
    return at;
}

void BlockArena::release() noexcept {
    if (holds_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

// What was left of the run in use is abandoned: it is less than half a run, never touched, so
// it costs address space only.
BlockArena::Run* BlockArena::new_run(std::size_t usable) {
    std::size_t bytes = sizeof(Run) + usable;
    if (bytes >= LARGE_RUN_BYTES)
        bytes = (bytes + LARGE_RUN_BYTES - 1) / LARGE_RUN_BYTES * LARGE_RUN_BYTES;
    auto* run = static_cast<Run*>(take_pages(bytes));
    run->next = runs_;
    run->bytes = bytes;
    runs_ = run;
    return run;
}

}  // namespace tarvok
