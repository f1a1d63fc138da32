#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tarvok::gui {

// What the desktop does with an entry of the scanned tree: open it with the program it opens
// such entries with, or show it among its folder's entries in the file manager. Each command is
// handed the entry's path as the tree holds it (bytes on Linux, WTF-8 on Windows, never its
// display text) and passes it on as it is, as one argument, never through a shell.
//
// A command returns at once: the desktop may take its time (a file manager started on demand,
// a program opened in the foreground). Its outcome goes to `reply` exactly once, from the thread
// the command ran on, which may be the caller's before the command returns: nothing when the
// desktop took the entry, else the system's text of why not. The reply must be safe to call from
// any thread and may come after its caller is gone.
using DesktopReply = std::function<void(std::optional<std::string> failure)>;
using DesktopCommand = std::function<void(const std::string& path, DesktopReply reply)>;

struct DesktopCommands {
    DesktopCommand open;
    DesktopCommand show_in_file_manager;
};

// The system's (desktop_<system>.cpp). Linux: open runs xdg-open; show asks the file manager
// through the freedesktop FileManager1 D-Bus interface to show the entry selected, and where
// none answers opens the folder it lies in with xdg-open. Windows: the shell's ShellExecuteExW
// and SHOpenFolderAndSelectItems.
DesktopCommands native_desktop_commands();

// The words of the command that shows an entry in the file manager, as the system names it.
const char* show_in_file_manager_words();

}  // namespace tarvok::gui
