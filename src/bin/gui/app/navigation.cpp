/*
 * Builds the location line from the stack of open directories, bounds the selection and applies a
 * frame's navigation requests to both.
 */
#include "app/navigation.hpp"

#include <utility>

namespace tarvok::gui {

std::string location_text_of(const NavigationStack& stack) {
    std::string text;
    for (const FileNode& entry : stack) {
        if (&entry != &stack.front()) text += " / ";
        text += entry.name;
    }
    return text;
}

std::size_t clamp_selection(const FileNode& directory, std::size_t selected_index) {
    const std::size_t last = directory.children.size() - 1;
    return last < selected_index ? last : selected_index;
}

void apply_navigation(NavigationStack& stack, std::size_t& selected_index,
                      NavigationRequests& requests) {
    if (requests.go_up_requested) {
        // At the root nothing is popped, yet the selection still resets.
        if (stack.size() >= 2) stack.pop_back();
        selected_index = 0;
    }
    auto& pending = requests.pending_navigation;
    if (pending && pending->is_dir) {
        // Runs after the pop, so with both requests root / a becomes root / b.
        stack.push_back(std::move(*pending));
        selected_index = 0;
    }
}

}  // namespace tarvok::gui
