#pragma once

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

namespace tarvok::testing {

// Lowers the limit on this process's address space to what it holds now plus `room` bytes, and
// restores it: memory that runs out at a chosen point, without filling the machine's. Every
// thread's stack counts, whole, as soon as the thread starts. Not under a sanitizer
// (sanitizers.hpp).
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(std::size_t room) {
        ::getrlimit(RLIMIT_AS, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = held() + room;
        ::setrlimit(RLIMIT_AS, &lowered);
    }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
    ~AddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &saved_); }

    // Bytes of address space the process holds now.
    static std::size_t held() {
        std::size_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    }

private:
    rlimit saved_{};
};

// Gives every thread started from now on a stack of `bytes`, and restores the size threads got
// before, so that what a thread costs under an AddressSpaceLimit does not depend on the
// machine's stack limit.
class ThreadStackSize {
public:
    explicit ThreadStackSize(std::size_t bytes) {
        ::pthread_getattr_default_np(&saved_);
        pthread_attr_t changed;
        ::pthread_getattr_default_np(&changed);
        ::pthread_attr_setstacksize(&changed, bytes);
        ::pthread_setattr_default_np(&changed);
        ::pthread_attr_destroy(&changed);
    }
    ThreadStackSize(const ThreadStackSize&) = delete;
    ThreadStackSize& operator=(const ThreadStackSize&) = delete;
    ~ThreadStackSize() {
        ::pthread_setattr_default_np(&saved_);
        ::pthread_attr_destroy(&saved_);
    }

private:
    pthread_attr_t saved_{};
};

}  // namespace tarvok::testing
