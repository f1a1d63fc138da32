#include <windows.h>

#include "system/flag_wait.hpp"

namespace tarvok {

// WaitOnAddress compares and sleeps as one step, so a raise between the check and the sleep is
// never lost.
void WaitFlag::sleep_while_marked(std::optional<std::chrono::nanoseconds> timeout) {
    std::uint32_t marked = SLEEPER;
    // In whole milliseconds, rounded up: a wait of less than one would spin.
    const DWORD milliseconds =
        timeout ? static_cast<DWORD>((timeout->count() + 999'999) / 1'000'000) : INFINITE;
    WaitOnAddress(&state_, &marked, sizeof marked, milliseconds);
}

void WaitFlag::wake_sleepers() {
    WakeByAddressAll(&state_);
}

}  // namespace tarvok
