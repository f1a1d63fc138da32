#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

#include "system/flag_wait.hpp"

namespace tarvok {

// The futex compares and sleeps as one step, so a raise between the check and the sleep is
// never lost.
void WaitFlag::sleep_while_marked(std::optional<std::chrono::nanoseconds> timeout) {
    timespec relative{};
    if (timeout) {
        relative.tv_sec = static_cast<time_t>(timeout->count() / 1'000'000'000);
        relative.tv_nsec = static_cast<long>(timeout->count() % 1'000'000'000);
    }
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&state_), FUTEX_WAIT_PRIVATE, SLEEPER,
              timeout ? &relative : nullptr, nullptr, 0);
}

void WaitFlag::wake_sleepers() {
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&state_), FUTEX_WAKE_PRIVATE, INT_MAX,
              nullptr, nullptr, 0);
}

}  // namespace tarvok
