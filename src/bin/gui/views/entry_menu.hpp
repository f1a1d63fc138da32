#pragma once

#include <imgui.h>

#include <optional>

#include "widgets/keyboard_focus.hpp"

namespace tarvok::gui {

// What the selected entry's menu asks for; the frame loop applies it after the layout.
enum class EntryCommand { CopyPath, Open, ShowInFileManager };

// How the menu was asked for this frame: with the pointer (it opens there), or from the keyboard
// (at the selected row).
struct EntryMenuRequest {
    std::optional<ImVec2> at;  // none: at the pointer
};

// The selected entry's menu: "Copy Path" (its shortcut beside it), "Open", and the file
// manager's command in the system's words. Opened this frame when `request` holds one, then
// shown until a command is chosen, the user clicks elsewhere or presses Escape, or the focus
// moves on. While open it has the keyboard focus: the arrow keys go through its commands (from
// the first, when the keyboard opened it) and Enter chooses one; closed, it hands the focus back
// to the table. Returns the command chosen this frame. Laid out in the window that asks, after
// the views that can ask.
std::optional<EntryCommand> draw_entry_menu(const std::optional<EntryMenuRequest>& request,
                                            KeyboardFocus& focus);

}  // namespace tarvok::gui
