#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tarvok::gui {

// Asks the user for a folder, starting at `start` when given; returns the chosen folder's path,
// or nothing when the user cancelled or the dialog failed. Blocks until the dialog is closed.
using FolderPicker = std::function<std::optional<std::string>(std::optional<std::string> start)>;

// The system's own dialog: GTK 3's on Linux, the shell's folder dialog on Windows
// (folder_picker_<system>.cpp).
std::optional<std::string> pick_folder_native(std::optional<std::string> start);

}  // namespace tarvok::gui
