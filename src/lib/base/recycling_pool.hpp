#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace tarvok {

// Blocks of one size, given back and handed out again. A walk's directory jobs are made by the
// threads that read and let go by the thread that builds the tree: a flow from thread to thread
// that the system allocator serves through its slow, locked path every time.
class RecyclingPool {
public:
    explicit RecyclingPool(std::size_t most_kept);
    RecyclingPool(const RecyclingPool&) = delete;
    RecyclingPool& operator=(const RecyclingPool&) = delete;
    ~RecyclingPool();

    // A block of `bytes` bytes. Only blocks of the size first asked for are kept and reused;
    // others come from and go back to the heap.
    [[nodiscard]] void* take(std::size_t bytes);
    void give(void* block, std::size_t bytes) noexcept;

private:
    std::mutex mutex_;  // guards kept_ and block_bytes_
    std::vector<void*> kept_;
    std::size_t block_bytes_ = 0;
    std::size_t most_kept_;
};

// Lets std::allocate_shared take its one block (object and counts) from a pool.
template <class T>
class PoolAllocator {
public:
    using value_type = T;

    explicit PoolAllocator(RecyclingPool& pool) noexcept : pool_(&pool) {}
    template <class U>
    PoolAllocator(const PoolAllocator<U>& other) noexcept : pool_(other.pool()) {}

    [[nodiscard]] T* allocate(std::size_t n) { return static_cast<T*>(pool_->take(n * sizeof(T))); }
    void deallocate(T* block, std::size_t n) noexcept { pool_->give(block, n * sizeof(T)); }
    [[nodiscard]] RecyclingPool* pool() const noexcept { return pool_; }
    template <class U>
    bool operator==(const PoolAllocator<U>& other) const noexcept {
        return pool_ == other.pool();
    }

private:
    RecyclingPool* pool_;
};

}  // namespace tarvok
