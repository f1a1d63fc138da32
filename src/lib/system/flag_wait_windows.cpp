#include <windows.h>

#include "system/flag_wait.hpp"

namespace tarvok {

// WaitOnAddress compares and sleeps as one step, so a raise between the check and the sleep is
// never lost.
void WaitFlag::sleep_while_marked() {
    std::uint32_t marked = SLEEPER;
    WaitOnAddress(&state_, &marked, sizeof marked, INFINITE);
}

void WaitFlag::wake_sleepers() {
    WakeByAddressAll(&state_);
}

}  // namespace tarvok
