#include "system/call_watch.hpp"

namespace tarvok {
namespace {

// Longer than any call answered from the caches takes, even on a slow or busy machine, and
// shorter than a disk's read or a server's round trip.
constexpr std::uint64_t SLOW_CALL_NANOSECONDS = 20'000;
// Quick runs in a row after which the watching ends.
constexpr unsigned QUICK_RUNS_TO_STOP = 8;
// Slow runs judged by the account of one before it is read again.
constexpr unsigned SLOW_RUNS_PER_READING = 8;

}  // namespace

// The account is read outside the clock's readings, so that its own cost, a call into the
// system, never makes a run look slow.
void CallWatch::start() {
    reading_ = watching_ && (!slept_ || slow_runs_judged_ + 1 >= SLOW_RUNS_PER_READING);
    if (reading_) account_ = account();
    started_ = nanoseconds();
}

bool CallWatch::waited(std::size_t calls) {
    const bool slow = nanoseconds() - started_ > calls * SLOW_CALL_NANOSECONDS;
    if (!watching_) {
        watching_ = slow;
        quick_runs_ = 0;
        return false;
    }
    if (!slow) {
        if (++quick_runs_ == QUICK_RUNS_TO_STOP) {
            watching_ = false;
            slept_.reset();  // what the storage is may have changed by the next slow run
        }
        return false;
    }
    if (reading_) {
        slept_ = slept(account_, account());
        slow_runs_judged_ = 0;
    } else {
        ++slow_runs_judged_;
    }
    if (*slept_) quick_runs_ = 0;  // one that only ran long, on a busy machine, is neither
    return *slept_;
}

}  // namespace tarvok
