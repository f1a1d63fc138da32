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
};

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
