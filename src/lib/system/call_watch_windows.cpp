#include <windows.h>
#include <x86intrin.h>

#include "system/call_watch.hpp"

namespace tarvok {
namespace {

constexpr std::uint64_t NANOSECONDS_PER_SECOND = 1'000'000'000;
constexpr std::uint64_t NANOSECONDS_PER_FILE_TIME_UNIT = 100;

// The processor cycles the thread ran, counted in the units of the processor's time-stamp
// counter: exact, where the system keeps the count. Wine, for one, does not.
bool counts_cycles() {
    static const bool counts = [] {
        ULONG64 cycles = 0;
        return QueryThreadCycleTime(GetCurrentThread(), &cycles) != FALSE;
    }();
    return counts;
}

std::uint64_t file_time_units(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

std::uint64_t CallWatch::nanoseconds() {
    LARGE_INTEGER counter{};
    LARGE_INTEGER frequency{};
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    const auto count = static_cast<std::uint64_t>(counter.QuadPart);
    const auto per_second = static_cast<std::uint64_t>(frequency.QuadPart);
    return count / per_second * NANOSECONDS_PER_SECOND +
           count % per_second * NANOSECONDS_PER_SECOND / per_second;
}

// How long the thread ran, beside the time: cycles beside the time-stamp counter, or else the
// system's times beside the clock, in their unit of 100 ns (Windows advances those a clock tick
// at a time, but they are exact where cycles are not counted).
CallWatch::Account CallWatch::account() {
    if (counts_cycles()) {
        ULONG64 cycles = 0;
        QueryThreadCycleTime(GetCurrentThread(), &cycles);
        return {cycles, __rdtsc()};
    }
    FILETIME created{};
    FILETIME ended{};
    FILETIME kernel{};
    FILETIME user{};
    GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
    return {file_time_units(kernel) + file_time_units(user),
            nanoseconds() / NANOSECONDS_PER_FILE_TIME_UNIT};
}

// A thread that ran for less than half the time of a slow run spent the rest waiting, on the
// storage or for a processor; the second is the rarer by far when a run waits on a disk or a
// server.
bool CallWatch::slept(const Account& from, const Account& to) {
    return (to.count - from.count) * 2 < to.clock - from.clock;
}

}  // namespace tarvok
