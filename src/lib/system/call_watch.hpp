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
// through the system's own account of the thread (Linux: how often it slept; Windows: how long
// it ran), until several in a row are quick again. So a thread that only waited for a
// processor, on a busy machine, is told apart from one that waited on the storage (on Linux
// exactly; on Windows a run that ran less than half its time counts as waiting).
class CallWatch {
public:
    // Before a run of calls.
    void start();
    // After it: whether the `calls` calls since start() waited on the storage. The first slow
    // run only starts the watching and answers false.
    [[nodiscard]] bool waited(std::size_t calls);

private:
    // The system's account of the thread at one moment, in its own units.
    struct Account {
        std::uint64_t count = 0;
        std::uint64_t clock = 0;  // where `count` is a time: the time, in the same unit
    };
    // The system's part.
    static std::uint64_t nanoseconds();  // a steady clock
    static Account account();
    // Whether, by its account, the thread waited between the two.
    static bool slept(const Account& from, const Account& to);

    std::uint64_t started_ = 0;
    Account account_;  // at the start, while watching
    bool watching_ = false;
    unsigned quick_runs_ = 0;  // in a row, while watching
};

}  // namespace tarvok
