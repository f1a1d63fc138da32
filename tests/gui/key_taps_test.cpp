// Keys pressed and released between two frames, as a busy machine or a program typing for the
// user delivers them: each is seen pressed by a frame of its own. The window's backend hands
// every key event to the toolkit as it arrives (io.AddKeyEvent), as these tests do; the toolkit
// queues them and takes them in over as many frames as they need.
#include <gtest/gtest.h>
#include <imgui.h>
#include <toolkit_internals.hpp>

#include <string>
#include <vector>

#include "headless.hpp"

namespace {

// The events `events` sends reach the toolkit, then one frame runs. Returns what the frame saw
// of Tab: "pressed", "down", "up", with "+shift" when Shift was down with it.
template <class Events>
std::string frame(HeadlessUi& ui, Events&& events) {
    ImGuiIO& io = ImGui::GetIO();
    events(io);
    std::string seen;
    ui.frame([&] {
        seen = ImGui::IsKeyPressed(ImGuiKey_Tab, false) ? "pressed"
               : ImGui::IsKeyDown(ImGuiKey_Tab)         ? "down"
                                                        : "up";
        if (io.KeyShift) seen += "+shift";
    });
    return seen;
}

std::vector<std::string> frames(HeadlessUi& ui, int count) {
    std::vector<std::string> seen;
    for (int i = 0; i < count; ++i) seen.push_back(frame(ui, [](ImGuiIO&) {}));
    return seen;
}

void tap(ImGuiIO& io, ImGuiKey key) {
    io.AddKeyEvent(key, true);
    io.AddKeyEvent(key, false);
}

// The window draws while events wait in the queue.
bool waiting() {
    return !ImGui::GetCurrentContext()->InputEventsQueue.empty();
}

TEST(KeyTaps, ATapBetweenTwoFramesIsSeenPressedForOneFrame) {
    HeadlessUi ui;
    EXPECT_EQ(frame(ui, [](ImGuiIO& io) { tap(io, ImGuiKey_Tab); }), "pressed");
    EXPECT_TRUE(waiting());
    EXPECT_EQ(frames(ui, 2), (std::vector<std::string>{"up", "up"}));
    EXPECT_FALSE(waiting());
}

TEST(KeyTaps, EachOfThreeTapsOfOneKeyIsSeenWithAFrameUpBetween) {
    HeadlessUi ui;
    const auto three = [](ImGuiIO& io) {
        for (int i = 0; i < 3; ++i) tap(io, ImGuiKey_Tab);
    };
    std::vector<std::string> seen{frame(ui, three)};
    for (const std::string& s : frames(ui, 5)) seen.push_back(s);
    EXPECT_EQ(seen, (std::vector<std::string>{"pressed", "up", "pressed", "up", "pressed", "up"}));
}

TEST(KeyTaps, ATappedChordKeepsItsModifiersForItsFrameOnly) {
    HeadlessUi ui;
    // Shift+Tab, then Tab alone, all between two frames.
    const auto chord_then_tab = [](ImGuiIO& io) {
        io.AddKeyEvent(ImGuiMod_Shift, true);
        io.AddKeyEvent(ImGuiKey_LeftShift, true);
        tap(io, ImGuiKey_Tab);
        io.AddKeyEvent(ImGuiMod_Shift, false);
        io.AddKeyEvent(ImGuiKey_LeftShift, false);
        tap(io, ImGuiKey_Tab);
    };
    std::vector<std::string> seen{frame(ui, chord_then_tab)};
    for (const std::string& s : frames(ui, 3)) seen.push_back(s);
    EXPECT_EQ(seen, (std::vector<std::string>{"pressed+shift", "up", "pressed", "up"}));
}

TEST(KeyTaps, AKeyStillHeldIsSeenAsItIs) {
    HeadlessUi ui;
    // Still down at the frame: seen pressed once, then down, and up once let go.
    EXPECT_EQ(frame(ui, [](ImGuiIO& io) { io.AddKeyEvent(ImGuiKey_Tab, true); }), "pressed");
    EXPECT_EQ(frame(ui, [](ImGuiIO&) {}), "down");
    EXPECT_EQ(frame(ui, [](ImGuiIO& io) { io.AddKeyEvent(ImGuiKey_Tab, false); }), "up");
    EXPECT_FALSE(waiting());
}

}  // namespace
