#pragma once

#include <sched.h>

namespace tarvok::testing {

// The processors the calling thread may run on, read when made; confine() narrows them to the
// first of those until this is destroyed, which gives the thread back the whole set: a stand-in
// for taskset or a container limited to one processor.
class OneProcessor {
public:
    OneProcessor() : read_(::sched_getaffinity(0, sizeof allowed_, &allowed_) == 0) {}
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;
    ~OneProcessor() {
        if (confined_) ::sched_setaffinity(0, sizeof allowed_, &allowed_);
    }

    // False where the thread may run on more processors than a fixed set holds.
    [[nodiscard]] bool read() const { return read_; }
    [[nodiscard]] int allowed() const { return CPU_COUNT(&allowed_); }

    [[nodiscard]] bool confine() {
        if (!read_) return false;
        int first = 0;
        while (!CPU_ISSET(first, &allowed_)) ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        confined_ = ::sched_setaffinity(0, sizeof one, &one) == 0;
        return confined_;
    }

private:
    cpu_set_t allowed_{};
    bool read_;
    bool confined_ = false;
};

}  // namespace tarvok::testing
