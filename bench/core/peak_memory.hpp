#pragma once

// The most memory the process has held so far, in MiB: the resident set's peak on Linux, the
// working set's on Windows.
#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

inline double peak_memory_mib() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0.0;
    return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}
#else
#include <sys/resource.h>

inline double peak_memory_mib() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}
#endif
