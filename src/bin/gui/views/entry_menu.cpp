#include "views/entry_menu.hpp"

#include <toolkit_internals.hpp>

#include "platform/desktop.hpp"
#include "widgets/access_widgets.hpp"
#include "widgets/widget_probe.hpp"

namespace tarvok::gui {
namespace {

constexpr const char* MENU_ID = "entry_menu";

// A command is a push button to a screen reader, whose click chooses it as a click does.
bool item(const char* words, const char* shortcut = nullptr) {
    const bool chosen = ImGui::MenuItem(words, shortcut);
    probe_last_item(words);
    if (access_button(words, true, ImGui::IsItemFocused()).click && !chosen) {
        ImGui::CloseCurrentPopup();
        return true;
    }
    return chosen;
}

// The toolkit's own keyboard navigation goes through a menu's commands; it is on only while the
// menu is open, since the rest of the window answers the keys itself (keyboard_focus.hpp), and
// off again it leaves no highlight of its own on the widget the menu came from.
void navigate_by_keyboard(bool on) {
    ImGuiIO& io = ImGui::GetIO();
    if (on) {
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    } else if ((io.ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard) != 0) {
        io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
        ImGui::GetCurrentContext()->NavDisableHighlight = true;
    }
}

}  // namespace

std::optional<EntryCommand> draw_entry_menu(const std::optional<EntryMenuRequest>& request,
                                            KeyboardFocus& focus) {
    if (request) {
        if (request->at) ImGui::SetNextWindowPos(*request->at);
        ImGui::OpenPopup(MENU_ID);
        focus.request(FocusStop::EntryMenu, focus.shown());
    }
    if (!ImGui::BeginPopup(MENU_ID)) {
        navigate_by_keyboard(false);
        // Closed by a click elsewhere, by Escape or by a command: the table has the focus again.
        if (focus.has(FocusStop::EntryMenu) && !request) {
            focus.request(FocusStop::Table, focus.shown());
        }
        return std::nullopt;
    }
    navigate_by_keyboard(true);
    // Opened from the keyboard, it starts on its first command, shown, which Enter chooses.
    if (request && request->at) {
        ImGui::SetKeyboardFocusHere();
        ImGui::GetCurrentContext()->NavDisableHighlight = false;
    }
    std::optional<EntryCommand> chosen;
    AccessGroup commands(AccessRole::Panel, "Entry menu", MENU_ID);
    if (item("Copy Path", "Ctrl+C")) chosen = EntryCommand::CopyPath;
    if (item("Open")) chosen = EntryCommand::Open;
    if (item(show_in_file_manager_words())) chosen = EntryCommand::ShowInFileManager;
    commands.end();
    probe_region_window(MENU_ID);
    const ImVec2 min = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    focus.stop(FocusStop::EntryMenu, min, ImVec2(min.x + size.x, min.y + size.y));
    // Tab moved the focus on, or it never came (a frame that asked for another stop).
    if (!focus.has(FocusStop::EntryMenu) && !request && focus.target() != FocusStop::EntryMenu) {
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
    return chosen;
}

}  // namespace tarvok::gui
