#include "shell/key_taps.hpp"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace tarvok::gui {
namespace {

constexpr int KEY_COUNT = static_cast<int>(sizeof(ImGuiIO::KeysDown) / sizeof(bool));

bool is_modifier(int key) {
    switch (key) {
        case GLFW_KEY_LEFT_SHIFT:
        case GLFW_KEY_RIGHT_SHIFT:
        case GLFW_KEY_LEFT_CONTROL:
        case GLFW_KEY_RIGHT_CONTROL:
        case GLFW_KEY_LEFT_ALT:
        case GLFW_KEY_RIGHT_ALT:
        case GLFW_KEY_LEFT_SUPER:
        case GLFW_KEY_RIGHT_SUPER:
            return true;
        default:
            return false;
    }
}

// The modifiers as the keys now down make them, as the toolkit's backend sets them.
void modifiers_from_keys(ImGuiIO& io) {
    const auto down = [&](int left, int right) { return io.KeysDown[left] || io.KeysDown[right]; };
    io.KeyCtrl = down(GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL);
    io.KeyShift = down(GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT);
    io.KeyAlt = down(GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT);
    io.KeySuper = down(GLFW_KEY_LEFT_SUPER, GLFW_KEY_RIGHT_SUPER);
}

}  // namespace

void KeyTaps::pressed(int key, int mods) {
    // A modifier counts through the keys pressed with it.
    if (key < 0 || key >= KEY_COUNT || is_modifier(key)) return;
    taps_.push_back({key, mods});
}

void KeyTaps::release(ImGuiIO& io) {
    std::copy(std::begin(io.KeysDown), std::end(io.KeysDown), seen_down_.begin());
    if (held_ < 0) return;
    io.KeysDown[held_] = false;
    held_ = -1;
    modifiers_from_keys(io);
}

void KeyTaps::hold(ImGuiIO& io) {
    while (!taps_.empty()) {
        const Tap tap = taps_.front();
        // Still down, the key is seen as it is.
        if (io.KeysDown[tap.key]) {
            taps_.pop_front();
            continue;
        }
        // Seen down by the last frame, it must be seen up before it is seen pressed again.
        if (seen_down_[static_cast<std::size_t>(tap.key)]) return;
        taps_.pop_front();
        io.KeysDown[tap.key] = true;
        held_ = tap.key;
        io.KeyCtrl = (tap.mods & GLFW_MOD_CONTROL) != 0;
        io.KeyShift = (tap.mods & GLFW_MOD_SHIFT) != 0;
        io.KeyAlt = (tap.mods & GLFW_MOD_ALT) != 0;
        io.KeySuper = (tap.mods & GLFW_MOD_SUPER) != 0;
        return;
    }
}

}  // namespace tarvok::gui
