#include "walk/reader_count.hpp"

#include <algorithm>
#include <utility>

namespace tarvok {
namespace {

constexpr unsigned MOST_READERS_REMOTE = 64;
constexpr unsigned MOST_READERS_LOCAL = 32;

}  // namespace

ReaderCount::ReaderCount(unsigned first, unsigned most, DiskReads disk_reads)
    : first_(first), disk_reads_(std::move(disk_reads)) {
    if (disk_reads_) last_disk_reads_.store(disk_reads_().value_or(0), std::memory_order_relaxed);
    const std::lock_guard lock(mutex_);
    most_.store(std::max(first, most), std::memory_order_relaxed);
    publish(first);
}

bool ReaderCount::report(Run run, std::size_t calls, std::chrono::nanoseconds took,
                         bool work_queued) {
    if (calls == 0) return false;
    std::atomic<Waits>& waits = run == Run::Entries ? entries_ : listings_;
    const bool slow = took > static_cast<std::chrono::nanoseconds::rep>(calls) * SLOW_CALL;
    const bool waited = slow && confirmed(waits);
    // Written only when it changes: every reader reports, and a line written by all of them
    // would move between their caches at every run.
    const Waits now = waited ? Waits::Yes : Waits::No;
    if (waits.load(std::memory_order_relaxed) != now) waits.store(now, std::memory_order_relaxed);
    // Most reports change nothing: a quick run at the first size, a run that waited at the most.
    if (waited ? at_most_quiet_.load(std::memory_order_relaxed) : !grown()) return false;
    const std::lock_guard lock(mutex_);
    unsigned allowed = allowed_.load(std::memory_order_relaxed);
    const unsigned before = allowed;
    if (waited) {
        quick_runs_ = 0;
        // With no pool thread nothing is ever queued, the builder doing all the work itself, and
        // a run that waited is reason enough for one.
        if ((work_queued || allowed == 0) && allowed < most_.load(std::memory_order_relaxed))
            ++allowed;
    } else if (allowed > first_ && ++quick_runs_ >= allowed) {
        --allowed;
        quick_runs_ = 0;
    }
    publish(allowed);
    return allowed > before;
}

// Asks the disks only where the wait could add a thread or split directories smaller.
bool ReaderCount::confirmed(const std::atomic<Waits>& waits) {
    const bool matters = allowed() < most_.load(std::memory_order_relaxed) ||
                         waits.load(std::memory_order_relaxed) != Waits::Yes;
    if (!matters || !disk_reads_) return true;
    const std::optional<std::uint64_t> read = disk_reads_();
    return !read || last_disk_reads_.exchange(*read, std::memory_order_relaxed) != *read;
}

void ReaderCount::cap(unsigned most) {
    const std::lock_guard lock(mutex_);
    most_.store(std::max(first_, most), std::memory_order_relaxed);
    publish(std::min(allowed(), most_.load(std::memory_order_relaxed)));
}

void ReaderCount::publish(unsigned allowed) {
    allowed_.store(allowed, std::memory_order_relaxed);
    at_most_quiet_.store(allowed == most_.load(std::memory_order_relaxed) && quick_runs_ == 0,
                         std::memory_order_relaxed);
}

unsigned most_readers(bool local, unsigned processors) {
    if (!local) return MOST_READERS_REMOTE;
    return std::min(MOST_READERS_LOCAL, std::max(processors, 1u) * LOCAL_READERS_PER_PROCESSOR);
}

}  // namespace tarvok
