#pragma once

#include <cstdint>
#include <optional>

namespace tarvok::gui {

// What one drawn frame tells about the frames after it.
struct FrameReport {
    // Input or a window event (move, resize, expose, focus) arrived since the frame before, or
    // work off the window's thread rang its wake.
    bool event = false;
    // Something on screen changes without input: a scan's progress that moved, a picture still
    // being painted, characters the font atlas has yet to get.
    bool changing = false;
    // A key or button is held: the toolkit repeats keys and follows drags by its clock.
    bool input_held = false;
    // What the frame drew (geometry, textures, clipping), as a hash.
    std::uint64_t fingerprint = 0;
    // Seconds until the toolkit changes something by its clock alone (the text cursor's blink).
    std::optional<double> timed_change;
};

// When the next frame may be drawn.
struct FrameWait {
    enum class Kind {
        None,      // at once (at most one per refresh of the display)
        Timeout,   // after `seconds`, or at the first event before then
        ForInput,  // at the first event, however long that takes
    };
    Kind kind = Kind::None;
    double seconds = 0.0;

    friend bool operator==(const FrameWait&, const FrameWait&) = default;
};

// Decides, frame by frame, whether the window may wait: the window draws while something on it
// changes by itself, and after every event until the toolkit has settled, that is until a few
// frames have passed and the last one drew exactly what the one before it drew (a window
// appearing is measured on one frame, shown on the next and sized on a third). Then it waits
// for input (or a ring of the window's wake, shell/wake.hpp), or for the toolkit's next timed
// change.
class FramePacer {
public:
    // Frames always drawn after an event, a changing frame or held input.
    static constexpr int SETTLE_FRAMES = 3;
    // Beyond this many, frames that still differ are not awaited further: only events, changes
    // the application reports and the toolkit's clock draw more.
    static constexpr int MOST_SETTLE_FRAMES = 60;

    void drawn(const FrameReport& report);
    [[nodiscard]] FrameWait next() const;

private:
    FrameReport last_;
    bool same_as_before_ = false;
    int calm_frames_ = 0;  // drawn since the last event, changing frame or held input
};

// Seconds until a text cursor blinking by `anim` (the toolkit's timer: shown while it is at most
// 0, then shown 0.8 s and hidden 0.4 s of every 1.2 s) next appears or disappears.
double seconds_until_cursor_blinks(float anim);

}  // namespace tarvok::gui
