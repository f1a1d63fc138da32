#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "access/access_tree.hpp"

namespace tarvok::gui {

// What an object of a bridge stands for: the application, the frame, a node of the tree, or
// one of the items of a table or list node, which have no node of their own.
struct AccessAddress {
    enum class Kind : std::uint8_t {
        Application,
        Frame,
        Node,          // `id`
        Item,          // item `item` of the table or list `id`: a row or a list item
        Cell,          // column `column` of row `item` of the table `id`
        ColumnHeader,  // column `column` of the table `id`
    };
    Kind kind = Kind::Node;
    AccessId id = 0;
    std::size_t item = 0;
    std::size_t column = 0;
    friend bool operator==(const AccessAddress&, const AccessAddress&) = default;
};

struct AccessAddressHash {
    std::size_t operator()(const AccessAddress& a) const noexcept {
        std::size_t h = std::hash<AccessId>{}(a.id);
        for (const std::size_t part : {static_cast<std::size_t>(a.kind), a.item, a.column}) {
            h ^= part + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        }
        return h;
    }
};

}  // namespace tarvok::gui
