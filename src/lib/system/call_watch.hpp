#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tarvok {

// Tells one thread whether a run of its system calls waited on something outside the processor
// (a disk, a file server, a process serving a file system) rather than being answered from the
// system's caches: a walk keeps more calls in flight only while they wait. Owned and used by
// one thread; what differs between the systems is in call_watch_<system>.cpp.
//
// Runs answered from the caches take microseconds, and for them it reads a clock and nothing
// else. While it watches closely, it also reads the system's own account of the thread (Linux:
// how often it slept; Windows: how long it ran), which tells a thread that only waited for a
// processor, on a busy machine, from one that waited on the storage (on Linux exactly; on
// Windows a run that ran less than half its time counts as waiting). It watches closely from
// the start, for the first runs tell what storage a walk is on, and after any slow run, until
// several in a row are quick.
//
// Each reading of the account is a call into the system, costing as much as a call answered
// from the caches, and on a cold disk every run is slow. What the account tells, storage or a
// busy machine, changes with the storage and the load, not from one run to the next: so while
// watching it is read around the first slow run, and then around one slow run in several; the
// slow runs between are judged as the last one read was.
class CallWatch {
public:
    // Before a run of calls.
    void start();
    // After it: whether the `calls` (at least one) calls since start() waited on the storage. A
    // slow run while not watching only starts the watching, and answers false.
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
    Account account_;  // at the start of a run that reads it
    bool watching_ = true;
    bool reading_ = false;           // the account, around the run now timed
    std::optional<bool> slept_;      // by the account of the last slow run read, while watching
    unsigned slow_runs_judged_ = 0;  // by that one since
    unsigned quick_runs_ = 0;        // in a row, while watching
};

}  // namespace tarvok
