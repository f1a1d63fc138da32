#include <sys/resource.h>
#include <time.h>

#include "system/call_watch.hpp"

namespace tarvok {

// The clock is read without entering the kernel; the thread's account is one system call,
// made only while watching.
CallWatch::Reading CallWatch::read(bool own) {
    Reading reading;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    reading.nanoseconds = static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u +
                          static_cast<std::uint64_t>(now.tv_nsec);
    if (own) {
        rusage usage{};
        if (::getrusage(RUSAGE_THREAD, &usage) == 0)
            reading.own = static_cast<std::uint64_t>(usage.ru_nvcsw);
    }
    return reading;
}

// A thread that sleeps in a call - on a disk's read, a server's answer - gives up the
// processor of its own accord, which the kernel counts; one that was only made to make room
// for another is counted apart.
bool CallWatch::slept(const Reading& from, const Reading& to) {
    return to.own > from.own;
}

}  // namespace tarvok
