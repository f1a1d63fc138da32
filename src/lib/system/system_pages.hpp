#pragma once

#include <cstddef>

namespace tarvok {

// Memory taken from the system in whole pages and handed straight back: what is freed this way
// leaves the process at once, whatever the allocator would have kept. Runs of LARGE_RUN_BYTES
// or more are offered the system's large pages, which cost one fault where small pages cost
// hundreds.
inline constexpr std::size_t LARGE_RUN_BYTES = std::size_t{2} << 20;

// At least `bytes` bytes, zeroed, aligned to a page; throws std::bad_alloc when there are none.
void* take_pages(std::size_t bytes);
// Gives back what take_pages returned for the same `bytes`.
void give_back_pages(void* pages, std::size_t bytes) noexcept;

}  // namespace tarvok
