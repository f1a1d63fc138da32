/*
 * Checks which blocks a bounded pool hands out again by comparing addresses, first directly, then
 * through std::allocate_shared.
 */
#include <gtest/gtest.h>

#include <memory>

#include "base/recycling_pool.hpp"

namespace {

TEST(RecyclingPool, ReusesOnlyBlocksOfItsOwnSizeAndKeepsABoundedNumber) {
    tarvok::RecyclingPool pool(2);
    void* a = pool.take(64);
    void* b = pool.take(64);
    void* c = pool.take(64);
    void* other = pool.take(128);  // another size: from the heap, never kept
    pool.give(other, 128);
    pool.give(a, 64);
    pool.give(b, 64);
    pool.give(c, 64);  // beyond the bound: back to the heap

    // With a bound of two, a and b were kept; the last one given comes back first.
    void* first = pool.take(64);
    void* second = pool.take(64);
    EXPECT_EQ(first, b);
    EXPECT_EQ(second, a);
    // The heap may hand c's address out again, so only a and b, both still held, are ruled out.
    void* third = pool.take(64);  // nothing kept is left
    EXPECT_NE(third, a);
    EXPECT_NE(third, b);
    for (void* block : {first, second, third}) pool.give(block, 64);
}

TEST(RecyclingPool, BacksSharedObjectsAndReusesTheirBlocks) {
    tarvok::RecyclingPool pool(8);
    const tarvok::PoolAllocator<int> allocator(pool);
    const int* first_address = nullptr;
    {
        const auto first = std::allocate_shared<int>(allocator, 7);
        first_address = first.get();
        EXPECT_EQ(*first, 7);
    }
    // The scope's end released first's single block, object and control block together; the same
    // type needs the same size.
    const auto second = std::allocate_shared<int>(allocator, 9);
    EXPECT_EQ(second.get(), first_address);  // the same block, reused
    EXPECT_EQ(*second, 9);
}

}  // namespace
