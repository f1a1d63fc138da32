/*
 * Turns widgets just laid out into nodes of the accessible tree and brings back what was asked of
 * them. Each access function builds a node with its role, bounds and states, moves it into the
 * recorder, and looks up requests by the id that add() returns. AccessGroup brackets the nodes
 * recorded between its opening and end(), and AccessMuted brackets a stretch with mute() and
 * unmute().
 */
#include "widgets/access_widgets.hpp"

#include <utility>

#include "access/access_recorder.hpp"
#include "widgets/widget_probe.hpp"

namespace tarvok::gui {
namespace {

AccessRect rect(ImVec2 min, ImVec2 max) {
    return {min.x, min.y, max.x, max.y};
}

AccessRect last_item() {
    return rect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

// Whether [min, max] is whole in the current window's clipping, as a screen reader's "showing".
bool in_view(const AccessRect& r) {
    // Partial overlap is enough, while merely touching an edge is not: with a clip from y 100 to
    // 300, an item from 290 to 310 counts and one from 300 to 320 does not.
    const ImVec2 clip_min = ImGui::GetWindowDrawList()->GetClipRectMin();
    const ImVec2 clip_max = ImGui::GetWindowDrawList()->GetClipRectMax();
    return r.min_x < clip_max.x && r.max_x > clip_min.x && r.min_y < clip_max.y &&
           r.max_y > clip_min.y;
}

// Every node starts out enabled; access_button() takes that state off again. The clip tested is
// the current window's, so call this while the widget's window is still current.
AccessNode node(AccessRole role, std::string_view name, AccessRect bounds, AccessStates states) {
    AccessNode n;
    n.role = role;
    n.name = name;
    n.bounds = bounds;
    n.states = states | access_state::ENABLED;
    if (in_view(bounds)) n.states |= access_state::SHOWING;
    return n;
}

// Each action is looked up on its own, so one frame's answer can carry several. Click and Focus
// are plain flags; the others bring a text or an item index.
AccessAsk asked(const AccessRecorder& recorder, AccessId id) {
    AccessAsk ask;
    ask.click = recorder.asked(id, AccessAction::Click) != nullptr;
    ask.focus = recorder.asked(id, AccessAction::Focus) != nullptr;
    if (const AccessRequest* r = recorder.asked(id, AccessAction::SetText)) ask.text = r->text;
    if (const AccessRequest* r = recorder.asked(id, AccessAction::Select)) ask.select = r->item;
    if (const AccessRequest* r = recorder.asked(id, AccessAction::Enter)) ask.enter = r->item;
    return ask;
}

}  // namespace

bool recording_access() {
    return access_recorder() != nullptr;
}

std::string_view label_words(std::string_view label) {
    // Every label icon is a private-use character, three bytes from 0xEE in UTF-8.
    const bool icon =
        label.size() >= 4 && static_cast<unsigned char>(label[0]) == 0xEE && label[3] == ' ';
    // Three icon bytes and a space make four: an icon followed by " Browse" gives "Browse", and a
    // label without one comes back whole. The result views the caller's characters, so it must not
    // outlive them.
    return icon ? label.substr(4) : label;
}

AccessGroup::AccessGroup(AccessRole role, std::string_view name, std::string_view key) {
    if (!recording_access()) return;
    const ImVec2 pos = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    open(role, name, key, pos, {pos.x + size.x, pos.y + size.y});
}

AccessGroup::AccessGroup(AccessRole role, std::string_view name, std::string_view key, ImVec2 min,
                         ImVec2 max) {
    open(role, name, key, min, max);
}

void AccessGroup::open(AccessRole role, std::string_view name, std::string_view key, ImVec2 min,
                       ImVec2 max) {
    AccessRecorder* recorder = access_recorder();
    if (recorder == nullptr) return;
    AccessNode n = node(role, name, rect(min, max), 0);
    // A container counts as showing even when its rectangle lies outside the current clip.
    n.states |= access_state::SHOWING;
    recorder->open(std::move(n), key.empty() ? name : key);
    // Set only once the recorder has opened the group, so that end() never closes one that was not
    // opened.
    open_ = true;
}

void AccessGroup::end() {
    // The destructor calls end() too, so after an explicit call the second one must do nothing.
    if (!open_) return;
    open_ = false;
    if (AccessRecorder* recorder = access_recorder()) recorder->close();
}

AccessMuted::AccessMuted() {
    if (AccessRecorder* recorder = access_recorder()) {
        recorder->mute();
        // Remembered so that the destructor unmutes only what this object muted, even if a
        // recorder appears in between.
        muted_ = true;
    }
}

AccessMuted::~AccessMuted() {
    if (!muted_) return;
    if (AccessRecorder* recorder = access_recorder()) recorder->unmute();
}

void access_text(std::string_view text, AccessRole role, std::string_view key, AccessStates states,
                 std::uint8_t level) {
    AccessRecorder* recorder = access_recorder();
    if (recorder == nullptr) return;
    AccessNode n = node(role, label_words(text), last_item(), states);
    // The text is the name without its icon, so both read the same.
    n.text = n.name;
    n.level = level;
    recorder->add(std::move(n), key);
}

AccessAsk access_button(std::string_view label, bool enabled, bool focused) {
    AccessRecorder* recorder = access_recorder();
    if (recorder == nullptr) return {};
    const std::string_view words = label_words(label);
    AccessNode n = node(AccessRole::Button, words, last_item(), 0);
    // The complement of a small integer type is an int, hence the cast back.
    if (!enabled) n.states &= static_cast<AccessStates>(~access_state::ENABLED);
    if (enabled) {
        n.states |= access_state::FOCUSABLE;
        n.actions = action_bit(AccessAction::Click) | action_bit(AccessAction::Focus);
    }
    if (focused) n.states |= access_state::FOCUSED;
    // The key is `words`, which views the label rather than the node, so moving the node away
    // leaves it valid.
    const AccessAsk ask = asked(*recorder, recorder->add(std::move(n), words));
    // Requests for a disabled button are dropped, even if the recorder holds some.
    return enabled ? ask : AccessAsk{};
}

AccessAsk access_field(std::string_view name, std::string_view text, bool focused) {
    AccessRecorder* recorder = access_recorder();
    if (recorder == nullptr) return {};
    AccessNode n = node(AccessRole::TextField, name, last_item(),
                        access_state::FOCUSABLE | access_state::EDITABLE);
    n.text = text;
    n.actions = action_bit(AccessAction::SetText) | action_bit(AccessAction::Focus);
    if (focused) n.states |= access_state::FOCUSED;
    return asked(*recorder, recorder->add(std::move(n), name));
}

AccessAsk access_items(AccessRole role, std::string_view name,
                       std::shared_ptr<const AccessItems> items, std::vector<std::string> columns,
                       std::optional<std::size_t> selected, bool focused, ImVec2 min, ImVec2 max) {
    AccessRecorder* recorder = access_recorder();
    if (recorder == nullptr) return {};
    // The bounds come from the caller, because after a table's rows the last item is a cell, not
    // the whole table.
    AccessNode n = node(role, name, rect(min, max), 0);
    n.items = std::move(items);
    n.columns = std::move(columns);
    n.selected_item = selected;
    n.actions = action_bit(AccessAction::Select) | action_bit(AccessAction::Enter);
    // Only a table can be asked to take the focus; other roles offer just Select and Enter.
    if (role == AccessRole::Table) {
        n.states |= access_state::FOCUSABLE;
        n.actions |= action_bit(AccessAction::Focus);
    }
    if (focused) n.states |= access_state::FOCUSED;
    return asked(*recorder, recorder->add(std::move(n), name));
}

}  // namespace tarvok::gui
