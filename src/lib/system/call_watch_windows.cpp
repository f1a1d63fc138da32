#include <windows.h>
#include <x86intrin.h>

#include "system/call_watch.hpp"

namespace tarvok {

// The thread's account is the processor cycles it ran, counted in the units of the processor's
// time-stamp counter, which is read alongside.
CallWatch::Reading CallWatch::read(bool own) {
    Reading reading;
    LARGE_INTEGER counter{};
    LARGE_INTEGER frequency{};
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    const auto count = static_cast<std::uint64_t>(counter.QuadPart);
    const auto per_second = static_cast<std::uint64_t>(frequency.QuadPart);
    reading.nanoseconds =
        count / per_second * 1'000'000'000u + count % per_second * 1'000'000'000u / per_second;
    if (own) {
        reading.ticks = __rdtsc();
        ULONG64 cycles = 0;
        if (QueryThreadCycleTime(GetCurrentThread(), &cycles)) reading.own = cycles;
    }
    return reading;
}

// A thread that ran for less than half the time of a slow run spent the rest waiting, on the
// storage or for a processor; the second is rare enough here. Without an account of cycles
// (never seen) every slow run counts as waiting.
bool CallWatch::slept(const Reading& from, const Reading& to) {
    return (to.own - from.own) * 2 < to.ticks - from.ticks;
}

}  // namespace tarvok
