#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "app_fixture.hpp"
#include "shell/draw_fingerprint.hpp"
#include "shell/frame_pacer.hpp"

namespace {

using namespace tarvok;
using namespace tarvok::gui;
using Kind = FrameWait::Kind;

FrameReport calm(std::uint64_t fingerprint) {
    FrameReport report;
    report.fingerprint = fingerprint;
    return report;
}

// Feeds the reports in turn and returns what the pacer says after each.
std::vector<Kind> kinds_after(const std::vector<FrameReport>& reports) {
    FramePacer pacer;
    std::vector<Kind> kinds;
    for (const FrameReport& r : reports) {
        pacer.drawn(r);
        kinds.push_back(pacer.next().kind);
    }
    return kinds;
}

TEST(FramePacer, WaitsForInputOnceSettledAndDrawsAfterEveryEvent) {
    FrameReport event = calm(1);
    event.event = true;
    // The event's frame and two more are drawn; the third calm one drew what the one before
    // it did, so the window waits. Another event starts over.
    EXPECT_EQ(kinds_after({event, calm(2), calm(2), calm(2), event, calm(1), calm(1), calm(1)}),
              (std::vector<Kind>{Kind::None, Kind::None, Kind::None, Kind::ForInput, Kind::None,
                                 Kind::None, Kind::None, Kind::ForInput}));
}

TEST(FramePacer, GoesOnWhileFramesStillDifferUpToABound) {
    std::vector<FrameReport> reports;
    for (int i = 0; i < FramePacer::MOST_SETTLE_FRAMES + 2; ++i) {
        reports.push_back(calm(static_cast<std::uint64_t>(i)));
    }
    const std::vector<Kind> kinds = kinds_after(reports);
    const auto last_drawn = static_cast<std::size_t>(FramePacer::MOST_SETTLE_FRAMES - 2);
    for (std::size_t i = 0; i <= last_drawn; ++i) EXPECT_EQ(kinds[i], Kind::None) << i;
    EXPECT_EQ(kinds[last_drawn + 1], Kind::ForInput);
    // A window appearing differs from the frame before only on its second frame: settled frames
    // are those that match their predecessor after the first few.
    EXPECT_EQ(kinds_after({calm(1), calm(1), calm(2), calm(3), calm(3)}),
              (std::vector<Kind>{Kind::None, Kind::None, Kind::None, Kind::None, Kind::ForInput}));
}

TEST(FramePacer, KeepsDrawingWhileSomethingChangesOrIsHeld) {
    for (const bool held : {false, true}) {
        FrameReport busy = calm(5);
        busy.changing = !held;
        busy.input_held = held;
        std::vector<FrameReport> reports(10, busy);
        for (const Kind k : kinds_after(reports)) EXPECT_EQ(k, Kind::None) << held;
        // Once it stops, the frames after it settle like those after an event.
        reports.insert(reports.end(), {calm(5), calm(5), calm(5)});
        const std::vector<Kind> kinds = kinds_after(reports);
        EXPECT_EQ(kinds[10], Kind::None);
        EXPECT_EQ(kinds[12], Kind::ForInput);
    }
}

TEST(FramePacer, WakesForTheToolkitsClockOnceSettled) {
    FrameReport blinking = calm(7);
    blinking.timed_change = 0.25;
    FramePacer pacer;
    blinking.event = true;
    pacer.drawn(blinking);
    blinking.event = false;
    for (int i = 0; i < 2; ++i) pacer.drawn(blinking);
    EXPECT_EQ(pacer.next().kind, Kind::None);
    pacer.drawn(blinking);
    EXPECT_EQ(pacer.next(), (FrameWait{Kind::Timeout, 0.25}));
}

TEST(FramePacer, CursorBlinksOnTheToolkitsSchedule) {
    // Shown while the timer is up to 0, then 0.8 s of every 1.2 s; woken just past each change.
    const struct {
        float anim;
        double due;
    } cases[] = {{-0.3f, 1.1}, {0.0f, 0.8}, {0.5f, 0.3}, {0.8f, 0.4},
                 {1.0f, 0.2},  {1.3f, 0.7}, {2.1f, 0.3}, {12.05f, 0.75}};
    for (const auto& c : cases) {
        const double due = seconds_until_cursor_blinks(c.anim);
        EXPECT_GT(due, c.due - 1e-4) << c.anim;
        EXPECT_LT(due, c.due + 0.01) << c.anim;
    }
}

using app_test::ScanAppTest;

std::uint64_t last_fingerprint() {
    return draw_fingerprint(*ImGui::GetDrawData());
}

TEST_F(ScanAppTest, FingerprintFollowsWhatIsDrawn) {
    frames(3);
    const std::uint64_t ready = last_fingerprint();
    frame();
    EXPECT_EQ(last_fingerprint(), ready);
    // The pointer over Start Scan lights it up.
    ui_.mouse_at(probe_.rects.at(app_test::START).centre());
    frames(2);
    EXPECT_NE(last_fingerprint(), ready);
    ui_.mouse_at({-100.0f, -100.0f});
    frames(2);
    EXPECT_EQ(last_fingerprint(), ready);
}

TEST_F(ScanAppTest, ChangesByItselfOnlyWhileAScanRunsOrATreemapIsUnfinished) {
    frame();
    EXPECT_FALSE(app_.changing()) << "ready screen";
    store(Scanning{std::make_shared<ScanProgress>(), std::make_shared<std::atomic<bool>>(false)});
    frame();
    EXPECT_TRUE(app_.changing()) << "scanning screen";
    store(Failed{"no"});
    frame();
    EXPECT_FALSE(app_.changing()) << "failure screen";

    // A directory this large is laid out beside the frames and painted over several of them.
    store(Idle{});
    frame();
    FileNode root = make_root("/big");
    for (int i = 0; i < 30000; ++i) insert_file(root, std::to_string(i), 3);
    compute_sizes(root);
    sort_by_size(root);
    store(Finished{std::move(root), {}});
    quiet_frame();
    EXPECT_TRUE(app_.changing()) << "treemap laid out beside the frames";
    // The bound only stops a hang: a loaded machine under a sanitizer takes minutes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (app_.changing() && std::chrono::steady_clock::now() < deadline) {
        quiet_frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(app_.changing());
    EXPECT_TRUE(app_.result_cache.treemap.shown()) << "it stopped changing before it was whole";
    app_.status_message = "A message";
    frames(2);
    EXPECT_FALSE(app_.changing()) << "message window";
}

}  // namespace
