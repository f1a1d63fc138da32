#pragma once

#include <imgui.h>

#include <bitset>
#include <cstddef>
#include <optional>

#include "widgets/table_keys.hpp"

namespace tarvok::gui {

// Every widget the keyboard can reach, in the order Tab visits them: the screen's, top to
// bottom and left to right. The entry menu and the message window float above the rest and
// come last.
enum class FocusStop {
    PathField,
    Browse,
    StartScan,
    TryAgain,
    GoUp,
    Table,
    ExportCsv,
    NewScan,
    EntryMenu,
    MessageOk,
};
inline constexpr std::size_t FOCUS_STOP_COUNT = 10;
using FocusStops = std::bitset<FOCUS_STOP_COUNT>;

// The stop after `from` (`step` +1) or before it (-1) among `present`, wrapping around; `from`
// need not be present itself (a button greyed out since it was focused). From no stop, the first
// or the last. None when no stop is present.
std::optional<FocusStop> next_stop(const FocusStops& present, std::optional<FocusStop> from,
                                   int step);

// The keys of one frame that the widgets answer, read once before the layout. While a text
// field is being edited only Tab counts: the field takes the rest.
struct FrameKeys {
    int tab = 0;            // +1 for Tab, -1 for Shift+Tab
    bool activate = false;  // Space or Enter: presses the focused button
    bool enter = false;     // Enter: enters the table's selected directory
    bool escape = false;
    bool back = false;  // Backspace or Alt+Up: goes up a directory
    bool copy = false;  // Ctrl+C or Ctrl+Insert: copies the selected entry's path
    bool menu = false;  // the Menu key or Shift+F10: opens the selected entry's menu
    std::optional<TableKey> move;
};

// Which widget has the keyboard focus, and what the keys of the frame ask of it. Owned by the
// application and used on the frame's thread only, each frame in this order: begin_frame()
// before the layout reads the keys; while laying out, each stop on screen says so through
// stop() or stop_item() and asks has() or activated(); end_frame() after the layout moves the
// focus, to where the frame asked (request()) or for Tab and Shift+Tab among the stops seen.
// The focus is shown, as a frame around its widget, once the keyboard has been used, until the
// next mouse click.
class KeyboardFocus {
public:
    // Unless `heard`, the frame's keys and clicks do nothing (the window waits for storage).
    void begin_frame(bool heard = true);
    void end_frame();

    [[nodiscard]] const FrameKeys& keys() const { return keys_; }
    [[nodiscard]] bool has(FocusStop stop) const { return focused_ == stop; }
    // Space or Enter pressed this frame while `stop` had the focus.
    [[nodiscard]] bool activated(FocusStop stop) const { return has(stop) && keys_.activate; }
    // The focus moved to `stop` from the keyboard at the end of the last frame.
    [[nodiscard]] bool arrived(FocusStop stop) const { return has(stop) && arrived_; }
    [[nodiscard]] bool shown() const { return shown_; }
    // Where the focus will be after this frame.
    [[nodiscard]] std::optional<FocusStop> target() const;

    // `stop` is laid out at [min, max] in the current window this frame; returns has(stop).
    bool stop(FocusStop stop, ImVec2 min, ImVec2 max);
    // `stop` is the last item laid out: as stop(), and a click on it gives it the focus.
    bool stop_item(FocusStop stop);
    // After this frame `stop` has the focus, its frame shown when `shown`.
    void request(FocusStop stop, bool shown);

private:
    std::optional<FocusStop> focused_;
    bool shown_ = false;
    bool arrived_ = false;
    FrameKeys keys_;
    FocusStops present_;
    std::optional<FocusStop> requested_;
    bool requested_shown_ = false;
};

// Whether a text field is being edited: it takes the keys typed.
bool editing_text();

}  // namespace tarvok::gui
