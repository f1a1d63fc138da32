/*
 * Keeps returned blocks on a list under a mutex and hands out the latest first, going to the heap,
 * outside the lock, when the list cannot serve.
 */
#include "base/recycling_pool.hpp"

#include <new>

namespace tarvok {

RecyclingPool::RecyclingPool(std::size_t most_kept) : most_kept_(most_kept) {
    kept_.reserve(most_kept);  // so that giving back never allocates
}

RecyclingPool::~RecyclingPool() {
    // Frees only the blocks on the list; those still handed out must be given back before the pool
    // goes.
    for (void* block : kept_) ::operator delete(block);
}

void* RecyclingPool::take(std::size_t bytes) {
    {
        const std::lock_guard lock(mutex_);
        if (block_bytes_ == 0) block_bytes_ = bytes;
        if (bytes == block_bytes_ && !kept_.empty()) {
            void* block = kept_.back();
            kept_.pop_back();
            return block;
        }
    }
    return ::operator new(bytes);
}

void RecyclingPool::give(void* block, std::size_t bytes) noexcept {
    {
        const std::lock_guard lock(mutex_);
        if (bytes == block_bytes_ && kept_.size() < most_kept_) {
            kept_.push_back(block);
            return;
        }
    }
    ::operator delete(block);
}

}  // namespace tarvok
