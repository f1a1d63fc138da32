/*
 * Sleeps on the atomic itself; the store precedes the notify, or a woken waiter could read false
 * and sleep again.
 */
#include "flag_wait.hpp"

namespace tarvok {

void wait_until_raised(const std::atomic<bool>& flag) {
    while (!flag.load(std::memory_order_acquire)) flag.wait(false, std::memory_order_acquire);
}

void raise_and_wake(std::atomic<bool>& flag) {
    flag.store(true, std::memory_order_release);
    flag.notify_all();
}

}  // namespace tarvok
