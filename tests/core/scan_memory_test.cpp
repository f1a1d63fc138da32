#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "child_process.hpp"
#include "sanitizers.hpp"
#include "scan_fixture.hpp"

namespace {

using scan_test::make_dir;
using scan_test::make_file;
using scan_test::TempDir;

constexpr std::size_t MIB = std::size_t{1} << 20;
// What the process may take beyond what it holds: a fraction of what the tree below needs.
constexpr std::size_t HEADROOM = 6 * MIB;

std::size_t address_space_in_use() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmSize:")) return std::stoul(line.substr(7)) * 1024;
    }
    return 0;
}

// A scan whose tree does not fit ends with a failure that says memory ran out, having freed what
// it built, and the process goes on: the room it took can be had again.
TEST(ScanMemory, RunningOutEndsTheScanNotTheProgram) {
    if (tarvok::testing::UNDER_ADDRESS_SANITIZER || tarvok::testing::UNDER_THREAD_SANITIZER)
        GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
    TempDir dir;
    for (int d = 0; d < 20; ++d) {
        std::string folder = dir / "d";
        folder.append(std::to_string(d));
        make_dir(folder);
        for (int f = 0; f < 1000; ++f) {
            std::string file = folder;
            file.append("/").append(200, 'n').append(std::to_string(f));
            make_file(file, 1);
        }
    }
    const std::string report = tarvok::testing::in_child_process([&] {
        const rlimit limit{address_space_in_use() + HEADROOM, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) return std::string("no limit");
        tarvok::ScanProgress progress;
        const auto scanned = tarvok::scan_directory(dir.str(), progress);
        if (scanned) return std::string("finished");
        void* room = std::malloc(HEADROOM - MIB);
        const bool freed = room != nullptr;
        std::free(room);
        std::string text = scanned.error().text;
        if (!freed) text.append(", and kept its memory");
        return text;
    });
    EXPECT_EQ(report, tarvok::MEMORY_RAN_OUT);
}

}  // namespace
