#include <windows.h>

#include <new>

#include "system/system_pages.hpp"

namespace tarvok {

// Committed at once and zeroed by the system. Windows' large pages need a privilege users do
// not hold by default, so runs of any size take ordinary pages.
void* take_pages(std::size_t bytes) {
    void* pages = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (pages == nullptr) throw std::bad_alloc();
    return pages;
}

void give_back_pages(void* pages, std::size_t /*bytes*/) noexcept {
    VirtualFree(pages, 0, MEM_RELEASE);
}

}  // namespace tarvok
