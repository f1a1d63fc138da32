#pragma once

#include <imgui.h>

#include <array>
#include <deque>

namespace tarvok::gui {

// The toolkit reads each key once a frame, as down or up, so a key pressed and released again
// between two frames is never seen: on a busy machine, or when a program types for the user
// (on-screen keyboards among them) and presses and releases at once, both events arrive
// together. KeyTaps queues the keys pressed and holds each one that is already up again down for
// a frame of its own, with the modifiers it was pressed with, after a frame up when the last
// frame saw the key down.
//
// Used on the window's thread: pressed() from the window's key callback; each frame release()
// before the window's events are read, then hold() once the toolkit's backend has read them
// and before the toolkit's frame starts. The window draws another frame while a key is held or
// waiting().
class KeyTaps {
public:
    // `key` went down with the modifiers `mods` (GLFW's key code and modifier bits).
    void pressed(int key, int mods);
    // The key held for the last frame goes up again.
    void release(ImGuiIO& io);
    // The oldest key pressed and already up again is held down for this frame.
    void hold(ImGuiIO& io);

    [[nodiscard]] bool waiting() const { return !taps_.empty(); }

private:
    struct Tap {
        int key;
        int mods;
    };
    std::deque<Tap> taps_;
    int held_ = -1;
    std::array<bool, sizeof(ImGuiIO::KeysDown)> seen_down_{};  // by the last frame
};

}  // namespace tarvok::gui
