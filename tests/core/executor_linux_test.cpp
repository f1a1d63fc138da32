#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

#include "as_nobody.hpp"
#include "child_process.hpp"
#include "system/executor.hpp"

namespace {

// In a child process that may start no thread at all: RLIMIT_NPROC of 0, which the system
// enforces on every user but root (the tests run as root: the child becomes nobody first).
template <class Scenario>
std::string where_no_thread_starts(Scenario&& scenario) {
    const auto limited = [&]() -> std::string {
        const rlimit none{0, 0};
        if (::setrlimit(RLIMIT_NPROC, &none) != 0) return "could not limit threads";
        return scenario();
    };
    if (::geteuid() == 0) return tarvok::testing::as_nobody(limited);
    return tarvok::testing::in_child_process(limited);
}

// Refused a thread, work is done by the thread that asked, except what must not run there,
// which is handed back unrun with the system's reason.
TEST(Executor, ARefusedStartDoesTheWorkHere) {
    const std::string report = where_no_thread_starts([]() -> std::string {
        const std::thread::id here = std::this_thread::get_id();
        std::string out;
        std::thread::id apart_on;
        tarvok::run_apart([&] { apart_on = std::this_thread::get_id(); });
        out += apart_on == here ? "apart-here " : "apart-elsewhere ";
        bool tried = false;
        const auto reason = tarvok::try_run_apart([&] { tried = true; });
        out += reason && !reason->empty() && !tried ? "try-refused " : "try-ran ";
        out += tarvok::start_joinable([] {}) ? "joinable " : "no-joinable ";
        tarvok::PartsPool pool(4);
        std::atomic<int> parts{0};
        bool all_here = true;
        pool.run_parts(6, [&](std::size_t) {
            ++parts;
            all_here = all_here && std::this_thread::get_id() == here;
        });
        out += parts == 6 && all_here && pool.threads() == 0 ? "parts-here" : "parts-wrong";
        return out;
    });
    if (report == "could not drop privileges" || report == "could not limit threads") {
        GTEST_SKIP() << report;
    }
    EXPECT_EQ(report, "apart-here try-refused no-joinable parts-here");
}

}  // namespace
