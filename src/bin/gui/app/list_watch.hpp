#pragma once

#include "file_node.hpp"

namespace tarvok::gui {

// Remembers which children list a cache entry was built from without keeping the list alive:
// an address alone could be reused by the next scan's tree.
class ListWatch {
public:
    ListWatch() = default;
    explicit ListWatch(const ChildList& list) : list_(list.watch()) {}

    [[nodiscard]] bool watches(const ChildList& list) const { return list_.watches(list); }

private:
    ChildList::Watch list_;
};

}  // namespace tarvok::gui
