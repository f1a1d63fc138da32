#include <sys/mman.h>

#include <new>

#include "system/system_pages.hpp"

namespace tarvok {

void* take_pages(std::size_t bytes) {
    void* pages =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    // Only advice: where large pages are off, small ones serve the same.
    if (bytes >= LARGE_RUN_BYTES) ::madvise(pages, bytes, MADV_HUGEPAGE);
    return pages;
}

void give_back_pages(void* pages, std::size_t bytes) noexcept {
    ::munmap(pages, bytes);
}

}  // namespace tarvok
