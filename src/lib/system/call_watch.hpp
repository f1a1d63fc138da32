#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvok {

// Tells one thread whether a run of its system calls waited on something outside the processor
// (a disk, a file server, a process serving a file system) rather than being answered from the
// system's caches: a walk keeps more calls in flight only while they wait. Owned and used by
// one thread; what differs between the systems is in call_watch_<system>.cpp.
//
// Runs answered from the caches take microseconds, and for them it reads a clock and nothing
// else. A run that took longer than its calls should makes it watch the next runs closely,
// through the system's own account of the thread (Linux: how often it slept; Windows: how much
// of the time it ran), until several in a row are quick again. So a thread that only waited
// for a processor, on a busy machine, is told apart from one that waited on the storage.
class CallWatch {
public:
    // Before a run of calls.
    void start() { started_ = read(watching_); }
    // After it: whether the `calls` calls since start() waited on the storage. The first slow
    // run only starts the watching and answers false.
    [[nodiscard]] bool waited(std::size_t calls);

private:
    struct Reading {
        std::uint64_t nanoseconds = 0;  // a steady clock
        std::uint64_t ticks = 0;        // the processor's counter, where `own` is counted in it
        std::uint64_t own = 0;          // the system's account of this thread, while watching
    };
    // The system's part: the clock, and with `own` the thread's account too.
    static Reading read(bool own);
    // Whether, by its account, the thread waited between the two readings.
    static bool slept(const Reading& from, const Reading& to);

    Reading started_;
    bool watching_ = false;
    unsigned quick_runs_ = 0;  // in a row, while watching
};

}  // namespace tarvok
