#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <thread>

#include "system/usable_processors.hpp"

namespace tarvok {
namespace {

// Sets as wide as this many processors are asked for, widening while the kernel wants more.
constexpr int FIRST_SET_PROCESSORS = 1024;
constexpr int MOST_SET_PROCESSORS = 1 << 16;

}  // namespace

unsigned usable_processors() {
    for (int width = FIRST_SET_PROCESSORS; width <= MOST_SET_PROCESSORS; width *= 2) {
        cpu_set_t* set = CPU_ALLOC(width);
        if (set == nullptr) break;
        const std::size_t bytes = CPU_ALLOC_SIZE(width);
        const bool got = ::sched_getaffinity(0, bytes, set) == 0;
        const int error = errno;
        const int count = got ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (got) return static_cast<unsigned>(std::max(1, count));
        if (error != EINVAL) break;  // EINVAL: the kernel's set is wider
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace tarvok
