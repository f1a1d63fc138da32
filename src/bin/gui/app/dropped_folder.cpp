/*
 * Chooses the folder by the kind of the first dropped path alone; later paths are ignored.
 */
#include "app/dropped_folder.hpp"

#include "base/path_rules.hpp"
#include "system/file_system.hpp"

namespace tarvok::gui {

std::optional<std::string> dropped_folder(const std::vector<std::string>& paths) {
    // Calling front() on an empty vector is undefined, so this comes first.
    if (paths.empty()) return std::nullopt;
    const std::string& first = paths.front();
    switch (path_kind(first)) {
        case PathKind::Directory:
            return first;
        case PathKind::Other:
            return containing_folder(first);
        case PathKind::Missing:
            break;
    }
    return std::nullopt;
}

}  // namespace tarvok::gui
