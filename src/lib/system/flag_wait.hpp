#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

namespace tarvok {

// A flag raised once by one thread, which others may sleep on until then. It sleeps and wakes
// through the system (flag_wait_<system>.cpp) rather than through std::atomic's own wait, for
// two reasons:
// - that wait spins and yields many times before it sleeps, which on a machine with as many
//   walking threads as cores takes their time (tens of thousands of yields in one scan);
// - where the C++ library has no futex to build it on (MinGW's GCC 12) it checks the value and
//   then sleeps without holding its lock in between, and can miss a wake-up.
// Here a sleeper marks the flag first, so only a raise that finds the mark wakes anyone.
class WaitFlag {
public:
    // Its writes before raising are visible after this returns true.
    [[nodiscard]] bool is_raised() const {
        return state_.load(std::memory_order_acquire) == RAISED;
    }
    // Returns once the flag is raised.
    void wait();
    // Returns once the flag is raised or about `timeout` has passed: whether it is raised.
    bool wait_for(std::chrono::nanoseconds timeout);
    void raise();

private:
    static constexpr std::uint32_t LOWERED = 0;
    static constexpr std::uint32_t RAISED = 1;
    static constexpr std::uint32_t SLEEPER = 2;  // lowered, and a thread sleeps or is about to

    // Marks the flag as slept on unless it is raised; returns whether it is still lowered.
    bool mark_sleeper() {
        std::uint32_t state = state_.load(std::memory_order_acquire);
        while (state == LOWERED &&
               !state_.compare_exchange_weak(state, SLEEPER, std::memory_order_acquire)) {
        }
        return state != RAISED;
    }
    // Raises the flag; returns whether a sleeper must be woken.
    bool mark_raised() { return state_.exchange(RAISED, std::memory_order_acq_rel) == SLEEPER; }

    std::atomic<std::uint32_t> state_{LOWERED};
    static_assert(sizeof(state_) == sizeof(std::uint32_t) && decltype(state_)::is_always_lock_free);

    // Sleeps while the flag reads SLEEPER, for at most `timeout` where given (the system may
    // return early), and wakes all sleepers.
    void sleep_while_marked(std::optional<std::chrono::nanoseconds> timeout = std::nullopt);
    void wake_sleepers();
};

inline void WaitFlag::wait() {
    while (mark_sleeper()) sleep_while_marked();
}

inline bool WaitFlag::wait_for(std::chrono::nanoseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (mark_sleeper()) {
        const auto left = until - std::chrono::steady_clock::now();
        if (left <= std::chrono::nanoseconds::zero()) return false;
        sleep_while_marked(left);
    }
    return true;
}

inline void WaitFlag::raise() {
    if (mark_raised()) wake_sleepers();
}

}  // namespace tarvok
