#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tarvok::gui {

// Asks the user for a folder, starting at `start` when given; returns the chosen folder's path,
// or nothing when the user cancelled or the dialog failed. Blocks until the dialog is closed.
using FolderPicker = std::function<std::optional<std::string>(std::optional<std::string> start)>;

// The native dialog (GTK 3).
std::optional<std::string> pick_folder_gtk(std::optional<std::string> start);

}  // namespace tarvok::gui
