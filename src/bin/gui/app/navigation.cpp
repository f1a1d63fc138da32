/*
 * Builds the path line from the entered directories and bounds the selected index.
 */
#include "app/navigation.hpp"

namespace tarvok::gui {

std::string location_text_of(const NavigationStack& stack) {
    std::string text;
    for (const FileNode& entry : stack) {
        // Compared by address, so an entry named like the root still gets its separator.
        if (&entry != &stack.front()) text += " / ";
        text += entry.name;
    }
    return text;
}

std::size_t clamp_selection(const FileNode& directory, std::size_t selected_index) {
    const std::size_t last = directory.children.size() - 1;
    return last < selected_index ? last : selected_index;
}

}  // namespace tarvok::gui
