/*
 * Keeps one keyboard focus across frames of an interface that is rebuilt each time. The frame's
 * keys are read first, the widgets then register themselves as present while being laid out, and
 * the end of the frame settles where the focus goes. Changes are therefore deferred: during layout
 * every widget sees the same focus, whatever was clicked or requested.
 */
#include "widgets/keyboard_focus.hpp"

#include <toolkit_internals.hpp>

#include <algorithm>

namespace tarvok::gui {
namespace {

// Around the focused widget, clear of its own outline: the theme's selection outline colour.
constexpr float FRAME_GAP = 2.0f;
constexpr float FRAME_WIDTH = 2.0f;

bool pressed(ImGuiKey key, bool repeat = true) {
    return ImGui::IsKeyPressed(key, repeat);
}

std::optional<TableKey> table_key() {
    constexpr std::pair<ImGuiKey, TableKey> KEYS[] = {
        {ImGuiKey_UpArrow, TableKey::Up},    {ImGuiKey_DownArrow, TableKey::Down},
        {ImGuiKey_PageUp, TableKey::PageUp}, {ImGuiKey_PageDown, TableKey::PageDown},
        {ImGuiKey_Home, TableKey::Home},     {ImGuiKey_End, TableKey::End},
    };
    // The first match in table order wins, so Up beats Down when both are pressed in one frame.
    for (const auto& [key, move] : KEYS) {
        if (pressed(key)) return move;
    }
    return std::nullopt;
}

FrameKeys read_keys() {
    const ImGuiIO& io = ImGui::GetIO();
    FrameKeys keys;
    // Read before the text field check, so that Tab can still leave a field being edited.
    if (!io.KeyCtrl && !io.KeyAlt && pressed(ImGuiKey_Tab)) keys.tab = io.KeyShift ? -1 : +1;
    if (editing_text()) return keys;
    if (io.KeyCtrl) {
        keys.copy = !io.KeyAlt && (pressed(ImGuiKey_C, false) || pressed(ImGuiKey_Insert, false));
        return keys;
    }
    const bool enter = pressed(ImGuiKey_Enter, false) || pressed(ImGuiKey_KeypadEnter, false);
    // Alt+Up goes back; table_key() is skipped under Alt, so the same press does not also move the
    // selection.
    const bool alt_up = io.KeyAlt && pressed(ImGuiKey_UpArrow);
    keys.enter = enter && !io.KeyAlt;
    // Enter sets both flags, Space only this one.
    keys.activate = keys.enter || (!io.KeyAlt && pressed(ImGuiKey_Space, false));
    keys.escape = pressed(ImGuiKey_Escape, false);
    keys.back = alt_up || (!io.KeyAlt && pressed(ImGuiKey_Backspace));
    keys.menu = !io.KeyAlt &&
                (pressed(ImGuiKey_Menu, false) || (io.KeyShift && pressed(ImGuiKey_F10, false)));
    if (!io.KeyAlt) keys.move = table_key();
    return keys;
}

bool any(const FrameKeys& keys) {
    return keys.tab != 0 || keys.activate || keys.escape || keys.back || keys.copy || keys.menu ||
           keys.move;
}

}  // namespace

std::optional<FocusStop> next_stop(const FocusStops& present, std::optional<FocusStop> from,
                                   int step) {
    const int count = static_cast<int>(FOCUS_STOP_COUNT);
    const int direction = step < 0 ? -1 : 1;
    // From no stop, the search starts just outside the ends.
    int at = from ? static_cast<int>(*from) : (direction > 0 ? -1 : count);
    for (int tried = 0; tried < count; ++tried) {
        // Adding count keeps the left side from going negative: back from stop 0 gives (0 - 1 +
        // 10) % 10 = 9. The last try reaches `from` itself, so a lone stop wraps to itself.
        at = (at + direction + count) % count;
        if (present.test(static_cast<std::size_t>(at))) return static_cast<FocusStop>(at);
    }
    return std::nullopt;
}

bool editing_text() {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    // With nothing active the ID is 0, which would equal the state's ID before any field was
    // edited.
    return g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID;
}

void KeyboardFocus::begin_frame(bool heard) {
    // Tab is ours: the toolkit's own tabbing, which the next frame would start, is kept out.
    ImGui::SetKeyOwner(ImGuiKey_Tab, ImGui::GetID("##keyboard_focus"));
    keys_ = heard ? read_keys() : FrameKeys{};
    if (!heard) return;
    const ImGuiIO& io = ImGui::GetIO();
    const bool clicked = std::any_of(std::begin(io.MouseClicked), std::end(io.MouseClicked),
                                     [](bool b) { return b; });
    if (clicked) shown_ = false;
    // Checked after the click, so a key in the same frame as a click leaves the focus shown.
    if (any(keys_)) shown_ = true;
}

void KeyboardFocus::end_frame() {
    arrived_ = false;
    // A request outranks Tab and leaves arrived_ false.
    if (requested_) {
        focused_ = requested_;
        shown_ = requested_shown_;
    } else if (keys_.tab != 0) {
        const std::optional<FocusStop> next = next_stop(present_, focused_, keys_.tab);
        // Tab wrapping back to the same stop is no arrival. With no stop present, the focus is
        // cleared.
        arrived_ = next.has_value() && next != focused_;
        focused_ = next;
    }
    requested_.reset();
    // Stops must register again each frame, so a widget no longer laid out drops out of Tab's
    // reach.
    present_.reset();
}

std::optional<FocusStop> KeyboardFocus::target() const {
    return requested_ ? requested_ : focused_;
}

bool KeyboardFocus::stop(FocusStop stop, ImVec2 min, ImVec2 max) {
    present_.set(static_cast<std::size_t>(stop));
    if (!has(stop)) return false;
    if (shown_) {
        // Drawn in the widget's window but past its clipping, which may end at the widget.
        constexpr float OUT = FRAME_GAP + FRAME_WIDTH;
        ImDrawList* draw = ImGui::GetWindowDrawList();
        draw->PushClipRect({min.x - OUT, min.y - OUT}, {max.x + OUT, max.y + OUT}, false);
        // AddRect centres its stroke on the path: 2 + 2 / 2 = 3 pixels out, so the line covers 2
        // to 4, exactly up to OUT.
        const float half = FRAME_GAP + FRAME_WIDTH / 2;
        draw->AddRect({min.x - half, min.y - half}, {max.x + half, max.y + half},
                      ImGui::GetColorU32(ImGuiCol_NavHighlight),
                      ImGui::GetStyle().FrameRounding + half, 0, FRAME_WIDTH);
        draw->PopClipRect();
    }
    return true;
}

bool KeyboardFocus::stop_item(FocusStop stop) {
    // The request lands in end_frame(), so the call below still answers for the old focus.
    if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) request(stop, false);
    return this->stop(stop, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

void KeyboardFocus::request(FocusStop stop, bool shown) {
    requested_ = stop;
    requested_shown_ = shown;
}

}  // namespace tarvok::gui
