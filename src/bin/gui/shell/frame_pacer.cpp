/*
 * Turns reports of drawn frames into the wait before the next one, and computes when a text cursor
 * next blinks. Call drawn after each frame, then next.
 */
#include "shell/frame_pacer.hpp"

#include <cmath>

namespace tarvok::gui {
namespace {

constexpr double BLINK_PERIOD = 1.2;
constexpr double BLINK_SHOWN = 0.8;
// Woken this much after a blink is due, the frame finds the timer past it.
constexpr double BLINK_MARGIN = 0.005;

}  // namespace

void FramePacer::drawn(const FrameReport& report) {
    same_as_before_ = report.fingerprint == last_.fingerprint;
    calm_frames_ = report.event || report.changing || report.input_held ? 0 : calm_frames_ + 1;
    last_ = report;
}

FrameWait FramePacer::next() const {
    // An event resets the count to 0, so three calm frames follow; waiting starts then if the last
    // two matched, otherwise after at most sixty.
    const bool settling =
        calm_frames_ < SETTLE_FRAMES || (!same_as_before_ && calm_frames_ < MOST_SETTLE_FRAMES);
    if (last_.changing || last_.input_held || settling) return {};
    if (last_.timed_change) return {FrameWait::Kind::Timeout, *last_.timed_change};
    return {FrameWait::Kind::ForInput, 0.0};
}

double seconds_until_cursor_blinks(float anim) {
    const double t = anim;
    if (t <= 0.0) return BLINK_SHOWN - t + BLINK_MARGIN;
    const double phase = std::fmod(t, BLINK_PERIOD);
    // An `anim` of 1.0 is past 0.8, so the cursor returns at 1.2, giving 0.205 seconds.
    const double next = phase <= BLINK_SHOWN ? BLINK_SHOWN : BLINK_PERIOD;
    return next - phase + BLINK_MARGIN;
}

}  // namespace tarvok::gui
