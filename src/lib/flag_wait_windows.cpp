#include <windows.h>

#include "flag_wait.hpp"

namespace tarvok {

// WaitOnAddress compares and sleeps as one step, so a wake between the check and the sleep is
// never lost; it may also return spuriously, hence the loop.
void wait_until_raised(const std::atomic<bool>& flag) {
    static_assert(sizeof(std::atomic<bool>) == sizeof(bool));
    bool lowered = false;
    while (!flag.load(std::memory_order_acquire)) {
        WaitOnAddress(const_cast<std::atomic<bool>*>(&flag), &lowered, sizeof lowered, INFINITE);
    }
}

void raise_and_wake(std::atomic<bool>& flag) {
    flag.store(true, std::memory_order_release);
    WakeByAddressAll(&flag);
}

}  // namespace tarvok
