#include <sys/resource.h>
#include <time.h>

#include "system/call_watch.hpp"

namespace tarvok {

// Read without entering the kernel.
std::uint64_t CallWatch::nanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u +
           static_cast<std::uint64_t>(now.tv_nsec);
}

// How many times the thread gave up the processor of its own accord: a thread that sleeps in a
// call, on a disk's read or a server's answer, does; one that is only made to make room for
// another is counted apart.
CallWatch::Account CallWatch::account() {
    rusage usage{};
    if (::getrusage(RUSAGE_THREAD, &usage) != 0) return {};
    return {static_cast<std::uint64_t>(usage.ru_nvcsw), 0};
}

bool CallWatch::slept(const Account& from, const Account& to) {
    return to.count > from.count;
}

}  // namespace tarvok
