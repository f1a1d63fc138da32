#pragma once

#include <memory>

#include "file_node.hpp"

namespace tarvok::gui {

// Remembers which children list a cache entry was built from without keeping the list alive:
// an address alone could be reused by the next scan's tree.
class ListWatch {
public:
    ListWatch() = default;
    explicit ListWatch(const ChildList& list) : list_(list.watch()) {}

    [[nodiscard]] bool watches(const ChildList& list) const {
        const auto alive = list_.lock();
        return alive != nullptr && alive.get() == list.identity();
    }

private:
    std::weak_ptr<const ChildList::Vector> list_;
};

}  // namespace tarvok::gui
