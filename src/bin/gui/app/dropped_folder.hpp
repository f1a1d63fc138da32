#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarvok::gui {

// The folder that items dropped on the window name for the path field, as bytes: the first item
// when it is a folder (a link to one included), else the folder it lies in. Nothing when nothing
// was dropped or the first item does not exist (text or an address dragged from another
// program, an entry gone since).
std::optional<std::string> dropped_folder(const std::vector<std::string>& paths);

}  // namespace tarvok::gui
