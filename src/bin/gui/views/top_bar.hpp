#pragma once

#include <string>

#include "platform/folder_picker.hpp"

namespace tarvok::gui {

// Title and version on the left, the path field with Browse next to them, Start Scan at the
// right edge (greyed out unless `start_enabled`). Browse blocks in the picker and may replace
// `path_input`; it never starts a scan.
void draw_top_bar(std::string& path_input, bool start_enabled, bool& start_requested,
                  const FolderPicker& pick_folder);

}  // namespace tarvok::gui
