#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace tarvok {

// How many of a walk's pool threads read at once: the one place that decides it.
//
// Calls the system answers from its caches cost processor time only. While they do, the pool
// keeps its first size: with the builder, one reader per processor the walk may run on, since
// more would only take turns on the same processors. Calls that wait on the storage (a cold
// disk, a network share, a file system served by a process) hold no processor while they wait,
// and the storage serves many at once. So every reader times each run of its calls (one
// listing, one chunk's metadata) and reports it here. A run that waited, with work queued for
// another thread, allows one more pool thread, up to `most`, what the storage bears; quick runs
// in a row, as many as are allowed, take one back, down to the first size. A pool whose first
// size is its most is fixed.
//
// A run waited when it took longer than SLOW_CALL for each of its calls: longer than any call
// answered from the caches takes, and shorter than a disk's read or a server's round trip. A
// thread kept from its processor on a busy machine looks the same by the clock, and more threads
// would keep each other from the processors in turn. So where the walk is on local disks, a
// wait counts only if the process has had something read from its disks since the count last
// looked (`disk_reads`, bytes_read_from_disks): the pool of a scan from the caches never grows.
// A network or user-space file system's waits leave no such trace, and count by the clock.
//
// Thread-safe. A report that would change nothing (a quick run at the first size, a run that
// waited at the most) takes no lock: nearly every report is one.
class ReaderCount {
public:
    static constexpr std::chrono::nanoseconds SLOW_CALL = std::chrono::microseconds(20);

    enum class Run : std::uint8_t { Listing, Entries };

    // How many bytes the process has had read from its disks so far, or nothing if unknown.
    using DiskReads = std::function<std::optional<std::uint64_t>()>;

    // Starts at `first` pool threads; never more than `most`. `disk_reads`, where set, confirms
    // each wait.
    ReaderCount(unsigned first, unsigned most, DiskReads disk_reads = nullptr);
    ReaderCount(const ReaderCount&) = delete;
    ReaderCount& operator=(const ReaderCount&) = delete;

    // After a run of `calls` system calls that took `took`; a run of no calls tells nothing.
    // `work_queued`: there is work another thread could take. Returns whether allowed() grew.
    bool report(Run run, std::size_t calls, std::chrono::nanoseconds took, bool work_queued);

    // Pool threads that may take tasks now.
    [[nodiscard]] unsigned allowed() const { return allowed_.load(std::memory_order_relaxed); }
    [[nodiscard]] bool grown() const { return allowed() > first_; }
    // Whether the entries' own calls wait, as the latest run of them found; before any, as the
    // latest listing found.
    [[nodiscard]] bool entries_wait() const {
        const Waits entries = entries_.load(std::memory_order_relaxed);
        return entries == Waits::Unknown ? listings_.load(std::memory_order_relaxed) == Waits::Yes
                                         : entries == Waits::Yes;
    }
    // No more than `most` from now on: the system would start no more threads.
    void cap(unsigned most);

private:
    enum class Waits : std::uint8_t { Unknown, No, Yes };
    // Whether a run slow by the clock waited on the storage: true unless the disks say no.
    bool confirmed(const std::atomic<Waits>& waits);
    void publish(unsigned allowed);  // under mutex_

    const unsigned first_;
    const DiskReads disk_reads_;
    std::atomic<std::uint64_t> last_disk_reads_{0};  // as the count last looked
    std::mutex mutex_;         // guards quick_runs_, and every change of most_ and allowed_
    unsigned quick_runs_ = 0;  // in a row, while grown
    std::atomic<unsigned> most_{0};
    std::atomic<unsigned> allowed_{0};
    std::atomic<bool> at_most_quiet_{false};  // at the most, with no quick runs counted
    std::atomic<Waits> listings_{Waits::Unknown};
    std::atomic<Waits> entries_{Waits::Unknown};
};

// How many threads a walk may keep reading at once, on `processors`, the builder among them,
// where its tree lies on local disks (is_local_tree) or not. Many on a network or user-space file
// system, whose server answers many calls at a time, but no more than one client should ask of a
// shared server. Fewer on a local disk, whose queue fills sooner and whose calls cost a processor
// much of what they wait for, even while they wait (the system reads and parses the disk's blocks;
// in a virtual machine it asks its host for each): there no more than LOCAL_READERS_PER_PROCESSOR
// for each processor.
inline constexpr unsigned LOCAL_READERS_PER_PROCESSOR = 8;
[[nodiscard]] unsigned most_readers(bool local, unsigned processors);

}  // namespace tarvok
