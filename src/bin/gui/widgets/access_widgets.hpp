#pragma once

// How the views say what each widget is, for the frame's accessible tree, right after laying it
// out (the last item's rectangle is where it went), and learn what an assistive technology asked
// of it since the last frame. Each does nothing and answers nothing while no tree is recorded
// (access_recorder()), which is a test of a pointer.

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access/access_tree.hpp"

namespace tarvok::gui {

// What an assistive technology asked of a widget for this frame.
struct AccessAsk {
    bool click = false;                 // a button pressed
    bool focus = false;                 // the keyboard focus moved to it
    std::optional<std::string> text;    // a field's text replaced
    std::optional<std::size_t> select;  // a row or item selected
    std::optional<std::size_t> enter;   // a directory's row or item entered
};

[[nodiscard]] bool recording_access();

// A label's words: without the icon and the space that begin it.
std::string_view label_words(std::string_view label);

// A container, from here to its end(): a bar, a panel, a section, a dialog. It covers the
// current window unless given a rectangle.
class AccessGroup {
public:
    AccessGroup(AccessRole role, std::string_view name, std::string_view key = {});
    AccessGroup(AccessRole role, std::string_view name, std::string_view key, ImVec2 min,
                ImVec2 max);
    ~AccessGroup() { end(); }
    AccessGroup(const AccessGroup&) = delete;
    AccessGroup& operator=(const AccessGroup&) = delete;
    void end();

private:
    void open(AccessRole role, std::string_view name, std::string_view key, ImVec2 min, ImVec2 max);
    bool open_ = false;
};

// While alive, lines of text are not recorded: a table's cells (its items), a tooltip.
class AccessMuted {
public:
    AccessMuted();
    ~AccessMuted();
    AccessMuted(const AccessMuted&) = delete;
    AccessMuted& operator=(const AccessMuted&) = delete;

private:
    bool muted_ = false;
};

// The last item, a line of text: a Label or a Heading (of `level`), with its own `key` when its
// text changes while it stays (a count, a path).
void access_text(std::string_view text, AccessRole role = AccessRole::Label,
                 std::string_view key = {}, AccessStates states = 0, std::uint8_t level = 0);

// The last item, a push button labelled `label` (named by its words).
AccessAsk access_button(std::string_view label, bool enabled, bool focused);

// The last item, a one-line text field named `name`, holding `text`.
AccessAsk access_field(std::string_view name, std::string_view text, bool focused);

// A table with `columns`, or (no columns) a list, of `items`, laid out at [min, max]; its items
// can be selected and, where enterable, entered.
AccessAsk access_items(AccessRole role, std::string_view name,
                       std::shared_ptr<const AccessItems> items, std::vector<std::string> columns,
                       std::optional<std::size_t> selected, bool focused, ImVec2 min, ImVec2 max);

}  // namespace tarvok::gui
