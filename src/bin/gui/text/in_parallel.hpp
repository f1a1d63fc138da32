#pragma once

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

#include "system/usable_processors.hpp"

namespace tarvok::gui {

// A pass over every name of a directory waits mostly on memory, the names lying scattered over
// the heap: directories this large are split over the cores, and each part fetches the names
// ahead of the one it is at.
inline constexpr std::size_t SHARED_FROM = std::size_t{1} << 16;
inline constexpr std::size_t MOST_PARTS = 8;
inline constexpr std::size_t PREFETCH_DISTANCE = 16;

// How many parts a pass over `count` names is split into: one a processor the program may run
// on.
inline std::size_t parts_for(std::size_t count) {
    if (count < SHARED_FROM) return 1;
    return std::clamp<std::size_t>(usable_processors(), 1, MOST_PARTS);
}

// The same, for a pass run beside the frames: one processor is left to them.
inline std::size_t parts_beside_frames(std::size_t count) {
    if (count < SHARED_FROM) return 1;
    const std::size_t others = std::max<std::size_t>(usable_processors(), 2) - 1;
    return std::min(others, MOST_PARTS);
}

// Runs work(0) to work(count - 1) at once, work(0) on this thread; a part no thread can be
// started for runs here too.
template <class Work>
void in_parallel(std::size_t count, Work&& work) {
    std::vector<std::thread> threads;
    std::vector<std::size_t> here{0};
    for (std::size_t p = 1; p < count; ++p) {
        try {
            threads.emplace_back(work, p);
        } catch (const std::system_error&) {
            here.push_back(p);
        }
    }
    for (const std::size_t p : here) work(p);
    for (std::thread& t : threads) t.join();
}

}  // namespace tarvok::gui
