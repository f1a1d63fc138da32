/*
 * Keeps a folder's raw bytes only when their displayed form differs from them, and returns them
 * while the field still shows exactly that form.
 */
#include "app/folder_path.hpp"

#include <utility>

#include "base/utf8.hpp"
#include "text/one_line.hpp"

namespace tarvok::gui {

std::string shown_path(std::string_view bytes) {
    return one_line(to_utf8_lossy(bytes));
}

std::string FolderPath::fill(std::string bytes) {
    std::string shown = shown_path(bytes);
    kept_.reset();
    // The comparison must precede the move, which empties `bytes`.
    if (shown != bytes) kept_ = Kept{shown, std::move(bytes)};
    return shown;
}

std::string_view FolderPath::path_for(const std::string& text) const {
    if (kept_ && kept_->shown == text) return kept_->bytes;
    return text;
}

}  // namespace tarvok::gui
