#pragma once

#include <optional>

#include "tree/file_node.hpp"
#include "widgets/keyboard_focus.hpp"

namespace tarvok::gui {

// Export CSV (asks for an export of a copy of the whole scanned tree) and New Scan.
void draw_action_bar(const FileNode& scanned_root, bool& export_requested,
                     std::optional<FileNode>& export_root, bool& reset_requested,
                     KeyboardFocus& focus);

}  // namespace tarvok::gui
