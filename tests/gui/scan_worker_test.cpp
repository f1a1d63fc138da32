#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "scan_worker.hpp"

namespace {

using namespace tarvok;
using namespace tarvok::gui;
namespace fs = std::filesystem;

// A folder holding one 5-byte file.
fs::path small_folder(const char* name) {
    const fs::path dir = fs::temp_directory_path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "f.txt") << "12345";
    return dir;
}

TEST(ScanWorker, HandsOverTheResultAndLetsGoOfItsHandles) {
    const fs::path dir = small_folder("tarvok-worker-handover");

    auto progress = std::make_shared<ScanProgress>();
    auto flag = std::make_shared<std::atomic<bool>>(false);
    auto shared = std::make_shared<SharedScanState>();
    shared->state = Scanning{progress, flag};
    run_scan_job({dir.string(), progress, flag, shared});

    EXPECT_TRUE(flag->load());
    const auto* finished = std::get_if<Finished>(&shared->state);
    ASSERT_NE(finished, nullptr);
    EXPECT_EQ(finished->root.name, "tarvok-worker-handover");
    EXPECT_EQ(finished->root.size, 5u);
    // The replaced Scanning value and the worker's own handles are gone.
    EXPECT_EQ(progress.use_count(), 1);
    EXPECT_EQ(flag.use_count(), 1);
    EXPECT_EQ(shared.use_count(), 1);
    fs::remove_all(dir);
}

TEST(ScanWorker, RunsDetachedAndFinishesOnItsOwn) {
    const fs::path dir = small_folder("tarvok-worker-detached");
    auto progress = std::make_shared<ScanProgress>();
    auto flag = std::make_shared<std::atomic<bool>>(false);
    auto shared = std::make_shared<SharedScanState>();
    shared->state = Scanning{progress, flag};
    ASSERT_FALSE(start_scan_worker({dir.string(), progress, flag, shared}));
    for (int i = 0; i < 3000; ++i) {
        {
            std::lock_guard lock(shared->mutex);
            if (std::holds_alternative<Finished>(shared->state)) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard lock(shared->mutex);
    EXPECT_TRUE(std::holds_alternative<Finished>(shared->state));
    EXPECT_TRUE(flag->load());
    fs::remove_all(dir);
}

}  // namespace
