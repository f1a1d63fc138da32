// The application as the window runs it, with a wake for its other threads to ring: it asks
// for no frame while what it waits for is done elsewhere, and every piece of news rings.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app_fixture.hpp"
#include "counting_wake.hpp"

namespace {

using namespace app_test;

// Made before the application, which is given it.
struct WithWake {
    std::shared_ptr<CountingWake> wake_ = std::make_shared<CountingWake>();
};

class WokenApp : protected WithWake, public ScanAppTest {
protected:
    WokenApp() : ScanAppTest(system_storage(), wake_) {}

    // Waits until the progress watch has been due to look `count` more times.
    void looks_pass(std::uint64_t count = 3) {
        const std::uint64_t until = app_.progress_watch().looks() + count;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (app_.progress_watch().looks() < until &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GE(app_.progress_watch().looks(), until) << "the progress is not watched";
    }
};

TEST_F(WokenApp, AScanStandingStillAsksForNoFramesAndWakesTheWindowAsItMoves) {
    auto progress = std::make_shared<ScanProgress>();
    store(Scanning{progress, std::make_shared<std::atomic<bool>>(false)});
    frame();
    EXPECT_TRUE(app_.changing()) << "the scan's first frame";
    frame();
    EXPECT_FALSE(app_.changing()) << "nothing moved";
    looks_pass();
    EXPECT_EQ(wake_->rings(), 0);

    const struct {
        const char* what;
        std::uint64_t count;
        std::optional<std::string> path;
        const char* shown;
    } moves[] = {
        {"the count", 5, std::nullopt, "Files scanned: 5"},
        {"the path alone", 5, "/scanned/waited on", "/scanned/waited on"},
        {"both", 9, "/scanned/next", "Files scanned: 9"},
    };
    for (const auto& move : moves) {
        const int rings = wake_->rings();
        progress->files_scanned = move.count;
        {
            std::lock_guard lock(progress->current_path_mutex);
            progress->current_path = move.path;
        }
        ASSERT_TRUE(wake_->rung_after(rings)) << move.what;
        const std::string shown = frame();
        EXPECT_TRUE(app_.changing()) << move.what;
        EXPECT_NE(shown.find(move.shown), std::string::npos) << move.what << ": " << shown;
        frame();
        EXPECT_FALSE(app_.changing()) << move.what;
        looks_pass();
        EXPECT_EQ(wake_->rings(), rings + 1) << move.what;
    }

    // A scan counting on while the window has not drawn yet rings it once, not once per look.
    const int rings = wake_->rings();
    for (int look = 0; look < 3; ++look) {
        progress->files_scanned += 1000;
        looks_pass(1);
    }
    ASSERT_TRUE(wake_->rung_after(rings));
    EXPECT_EQ(wake_->rings(), rings + 1);
    EXPECT_NE(frame().find("Files scanned: 3009"), std::string::npos);
}

// A root this large is surveyed, and its treemap laid out, beside the frames; the frames
// meanwhile ask for none, and each wait ends in a ring, or the window would wait for good.
TEST_F(WokenApp, AResultWaitedForBesideTheFramesWakesTheWindow) {
    FileNode root = make_root("/big");
    for (int i = 0; i < 30000; ++i) insert_file(root, std::to_string(i), 3);
    compute_sizes(root);
    sort_by_size(root);
    store(Finished{std::move(root), {}});
    int awaited = 0;
    // The bound only stops a hang: a loaded machine under a sanitizer takes minutes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (std::chrono::steady_clock::now() < deadline) {
        const int rings = wake_->rings();
        quiet_frame();
        if (app_.navigation_stack && app_.result_cache.treemap.shown()) break;
        if (app_.changing()) continue;  // the picture painted, frame by frame
        ++awaited;
        ASSERT_TRUE(wake_->rung_after(rings)) << "no ring after frame " << ImGui::GetFrameCount();
    }
    EXPECT_TRUE(app_.result_cache.treemap.shown());
    // The root's survey and its layout, at least.
    EXPECT_GE(awaited, 2);
    EXPECT_FALSE(app_.changing());
}

}  // namespace
