#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "system/executor.hpp"

namespace {

using tarvok::PartsPool;

// Every part of every pass runs once, passes running from several threads at once share the
// pool's threads, and the pool keeps its threads between passes rather than starting new ones.
TEST(PartsPool, RunsEveryPartOnceAcrossConcurrentPasses) {
    constexpr std::size_t PASSES = 200;
    constexpr std::size_t PARTS = 8;
    PartsPool pool(PARTS);
    std::vector<std::atomic<int>> runs(2 * PASSES * PARTS);
    const auto passes_from = [&](std::size_t first) {
        for (std::size_t pass = first; pass < first + PASSES; ++pass) {
            pool.run_parts(PARTS, [&](std::size_t part) { ++runs[pass * PARTS + part]; });
        }
    };
    std::thread other(passes_from, PASSES);
    passes_from(0);
    other.join();
    for (std::size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].load(), 1) << "part " << i;
    EXPECT_LE(pool.threads(), PARTS);
}

TEST(PartsPool, APassOfOnePartRunsOnTheAskingThreadAlone) {
    PartsPool pool(4);
    std::thread::id ran_on;
    pool.run_parts(1, [&](std::size_t) { ran_on = std::this_thread::get_id(); });
    EXPECT_EQ(ran_on, std::this_thread::get_id());
    pool.run_parts(0, [](std::size_t) { FAIL() << "a pass of no parts runs nothing"; });
    EXPECT_EQ(pool.threads(), 0u);
}

// Work handed to a thread of its own is owned by it: a move-only capture travels with it.
TEST(Executor, WorkApartOwnsWhatItCaptures) {
    std::promise<int> detached;
    std::future<int> from_detached = detached.get_future();
    tarvok::run_apart([promise = std::move(detached), value = std::make_unique<int>(7)]() mutable {
        promise.set_value(*value);
    });
    EXPECT_EQ(from_detached.get(), 7);

    std::promise<std::thread::id> joined;
    std::future<std::thread::id> from_joined = joined.get_future();
    auto thread = tarvok::start_joinable(
        [promise = std::move(joined)]() mutable { promise.set_value(std::this_thread::get_id()); });
    ASSERT_TRUE(thread.has_value());
    const std::thread::id id = thread->get_id();
    thread->join();
    EXPECT_EQ(from_joined.get(), id);
}

// What comes after a drop runs on the dropping thread once the value is gone: memory handed
// back to the system before the free would stay with the process.
TEST(Executor, DropApartRunsWhatComesAfterOnceTheValueIsGone) {
    struct Noted {
        explicit Noted(std::shared_ptr<std::atomic<bool>> flag) : gone(std::move(flag)) {}
        Noted(const Noted&) = delete;
        Noted(Noted&&) = default;
        ~Noted() {
            if (gone) gone->store(true);
        }
        std::shared_ptr<std::atomic<bool>> gone;
    };
    auto gone = std::make_shared<std::atomic<bool>>(false);
    std::promise<std::pair<bool, std::thread::id>> after;
    std::future<std::pair<bool, std::thread::id>> seen = after.get_future();
    tarvok::drop_apart(Noted{gone}, [&after, gone] {
        after.set_value({gone->load(), std::this_thread::get_id()});
    });
    const auto [was_gone, on] = seen.get();
    EXPECT_TRUE(was_gone);
    EXPECT_NE(on, std::this_thread::get_id());
}

}  // namespace
