#pragma once

#include <atomic>

namespace tarvok {

// Blocking until another thread raises a flag, one file per system (flag_wait_<system>.cpp).
// std::atomic's own wait loses wake-ups where the C++ library has no futex to build it on
// (MinGW's GCC 12 checks the value and then sleeps on a condition variable without holding its
// lock in between), so Windows waits on the flag's address through the system instead.

// Returns once `flag` is true; its writes before raising it are visible after.
void wait_until_raised(const std::atomic<bool>& flag);

// Raises `flag` and wakes every thread waiting for it.
void raise_and_wake(std::atomic<bool>& flag);

}  // namespace tarvok
