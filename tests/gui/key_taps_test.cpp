// Keys pressed and released between two frames, as a busy machine or a program typing for the
// user delivers them: each is seen pressed by a frame of its own.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "headless.hpp"
#include "shell/key_taps.hpp"

namespace {

using tarvok::gui::KeyTaps;

// The window's side of a frame: the held key goes up, the events since the last frame reach
// the backend (`events` sets io.KeysDown as it would), then the taps are held and the toolkit's
// frame runs. Returns what the frame saw of Tab: "pressed", "down", "up", with "+shift" when
// Shift was down with it.
template <class Events>
std::string frame(HeadlessUi& ui, KeyTaps& taps, Events&& events) {
    ImGuiIO& io = ImGui::GetIO();
    taps.release(io);
    events(io);
    taps.hold(io);
    std::string seen;
    ui.frame([&] {
        const int tab = GLFW_KEY_TAB;
        seen = ImGui::IsKeyPressed(tab, false) ? "pressed" : ImGui::IsKeyDown(tab) ? "down" : "up";
        if (io.KeyShift) seen += "+shift";
    });
    return seen;
}

std::vector<std::string> frames(HeadlessUi& ui, KeyTaps& taps, int count) {
    std::vector<std::string> seen;
    for (int i = 0; i < count; ++i) seen.push_back(frame(ui, taps, [](ImGuiIO&) {}));
    return seen;
}

TEST(KeyTaps, ATapBetweenTwoFramesIsSeenPressedForOneFrame) {
    HeadlessUi ui;
    KeyTaps taps;
    // Pressed and released before the frame: the backend leaves the key up.
    taps.pressed(GLFW_KEY_TAB, 0);
    EXPECT_EQ(frame(ui, taps, [](ImGuiIO&) {}), "pressed");
    EXPECT_EQ(frames(ui, taps, 2), (std::vector<std::string>{"up", "up"}));
    EXPECT_FALSE(taps.waiting());
}

TEST(KeyTaps, EachOfThreeTapsOfOneKeyIsSeenWithAFrameUpBetween) {
    HeadlessUi ui;
    KeyTaps taps;
    for (int i = 0; i < 3; ++i) taps.pressed(GLFW_KEY_TAB, 0);
    EXPECT_EQ(frames(ui, taps, 6),
              (std::vector<std::string>{"pressed", "up", "pressed", "up", "pressed", "up"}));
}

TEST(KeyTaps, ATappedChordKeepsItsModifiersForItsFrameOnly) {
    HeadlessUi ui;
    KeyTaps taps;
    // Shift+Tab, then Tab alone, all between two frames.
    taps.pressed(GLFW_KEY_LEFT_SHIFT, GLFW_MOD_SHIFT);
    taps.pressed(GLFW_KEY_TAB, GLFW_MOD_SHIFT);
    taps.pressed(GLFW_KEY_TAB, 0);
    EXPECT_EQ(frames(ui, taps, 4),
              (std::vector<std::string>{"pressed+shift", "up", "pressed", "up"}));
}

TEST(KeyTaps, AKeyStillHeldIsSeenAsItIs) {
    HeadlessUi ui;
    KeyTaps taps;
    taps.pressed(GLFW_KEY_TAB, 0);
    // Still down at the frame: seen pressed once, then down, and up once let go.
    const auto down = [](ImGuiIO& io) { io.KeysDown[GLFW_KEY_TAB] = true; };
    EXPECT_EQ(frame(ui, taps, down), "pressed");
    EXPECT_EQ(frame(ui, taps, down), "down");
    EXPECT_EQ(frame(ui, taps, [](ImGuiIO& io) { io.KeysDown[GLFW_KEY_TAB] = false; }), "up");
    EXPECT_FALSE(taps.waiting());
}

}  // namespace
