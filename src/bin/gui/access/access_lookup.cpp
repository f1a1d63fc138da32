/*
 * Answers questions about an address by resolving it against the tree passed in, so nothing is
 * kept between calls and an address may outlive what it names. Nodes are found by id; items, cells
 * and column headers are found through the node that holds them, plus an item or column number.
 * Most queries ask exists() first and give an empty answer when it fails, which is what lets them
 * dereference the lookups that follow. Hit testing runs the other way, from a point to an address.
 */
#include "access/access_lookup.hpp"

#include <utility>

namespace tarvok::gui {
namespace {

using Kind = AddressKind;

// Null both when the id is gone and when the node is there but has no items, so callers need one
// check for either case.
const AccessNode* container_at(const AccessTree& tree, const AccessAddress& a) {
    const auto index = tree.find(a.id);
    if (!index) return nullptr;
    const AccessNode& node = tree.node(*index);
    return node.items ? &node : nullptr;
}

// Anything but a table counts as one column, so a list's cell exists at column 0 only.
std::size_t columns_of(const AccessNode& container) {
    return container.role == AccessRole::Table ? container.columns.size() : 1;
}

// The right and bottom edges are outside: a rectangle from 0 to 10 holds 0 but not 10, so two that
// share an edge never both claim a point on it.
bool holds(const AccessRect& r, float x, float y) {
    return x >= r.min_x && x < r.max_x && y >= r.min_y && y < r.max_y;
}

}  // namespace

AccessAddress address_of(const AccessTree& tree, std::uint32_t index) {
    return {index == 0 ? Kind::Frame : Kind::Node, tree.node(index).id, 0, 0};
}

const AccessNode* node_at(const AccessTree& tree, const AccessAddress& a) {
    switch (a.kind) {
        case Kind::Application:
            return nullptr;
        case Kind::Frame:
            return &tree.frame();
        case Kind::Node: {
            const auto index = tree.find(a.id);
            return index ? &tree.node(*index) : nullptr;
        }
        // Items, cells and column headers all resolve to their container; the item and column
        // numbers are not checked here, only in exists().
        default:
            return container_at(tree, a);
    }
}

bool exists(const AccessTree& tree, const AccessAddress& a) {
    switch (a.kind) {
        case Kind::Application:
        case Kind::Frame:
            return true;
        case Kind::Node:
            return tree.find(a.id).has_value();
        case Kind::Item:
        case Kind::Cell: {
            const AccessNode* c = container_at(tree, a);
            // The null test has to come first, as the rest reads through the pointer. In a table
            // of 3 items and 2 columns, the cell at item 2, column 1 exists; item 3 or column 2
            // does not.
            return c != nullptr && a.item < c->items->count() &&
                   (a.kind == Kind::Item || a.column < columns_of(*c));
        }
        case Kind::ColumnHeader: {
            const AccessNode* c = container_at(tree, a);
            return c != nullptr && a.column < c->columns.size();
        }
    }
    return false;
}

// Does not ask exists() first, so it gives a role even for what is gone: Panel for a lost node,
// Row for an item whose container is lost.
AccessRole role_of(const AccessTree& tree, const AccessAddress& a) {
    switch (a.kind) {
        case Kind::Application:
        case Kind::Frame:
            return AccessRole::Frame;
        case Kind::Node: {
            const AccessNode* node = node_at(tree, a);
            return node != nullptr ? node->role : AccessRole::Panel;
        }
        case Kind::Item: {
            const AccessNode* c = container_at(tree, a);
            return c != nullptr && c->role == AccessRole::List ? AccessRole::ListItem
                                                               : AccessRole::Row;
        }
        case Kind::Cell:
            return AccessRole::Cell;
        case Kind::ColumnHeader:
            return AccessRole::ColumnHeader;
    }
    return AccessRole::Panel;
}

std::string name_of(const AccessTree& tree, const AccessAddress& a) {
    if (!exists(tree, a)) return {};
    switch (a.kind) {
        case Kind::Application:
            return {};
        case Kind::Frame:
        case Kind::Node:
            return node_at(tree, a)->name;
        case Kind::Item:
            return container_at(tree, a)->items->text(a.item, 0);
        case Kind::Cell:
            return container_at(tree, a)->items->text(a.item, a.column);
        case Kind::ColumnHeader:
            return container_at(tree, a)->columns[a.column];
    }
    return {};
}

std::string text_of(const AccessTree& tree, const AccessAddress& a) {
    if (!exists(tree, a)) return {};
    // Only plain nodes have a text apart from their name; for the other kinds the name serves as
    // the text.
    if (a.kind == Kind::Node) return node_at(tree, a)->text;
    return name_of(tree, a);
}

AccessStates states_of(const AccessTree& tree, const AccessAddress& a) {
    if (!exists(tree, a)) return 0;
    switch (a.kind) {
        case Kind::Application:
            return 0;
        case Kind::Frame:
        case Kind::Node:
            return node_at(tree, a)->states;
        case Kind::ColumnHeader:
            return access_state::ENABLED | access_state::SHOWING;
        case Kind::Item:
        case Kind::Cell: {
            const AccessNode& c = *container_at(tree, a);
            AccessStates states = access_state::ENABLED;
            // An item without bounds at present still exists and is enabled, but is not reported
            // as showing. For a cell this looks at the whole row, not at its own column.
            if (c.items->bounds(a.item, AccessItems::ALL)) states |= access_state::SHOWING;
            if (a.kind == Kind::Item) {
                if (c.offers(AccessAction::Select)) states |= access_state::SELECTABLE;
                // With no selection the optional is empty and equals no index, not even 0.
                if (c.selected_item == a.item) states |= access_state::SELECTED;
            }
            return states;
        }
    }
    return 0;
}

std::optional<AccessRect> bounds_of(const AccessTree& tree, const AccessAddress& a) {
    if (!exists(tree, a)) return std::nullopt;
    switch (a.kind) {
        case Kind::Frame:
        case Kind::Node:
            return node_at(tree, a)->bounds;
        case Kind::Item:
            // May be empty even though the item exists, so callers can't take a missing rectangle
            // to mean that the item is gone.
            return container_at(tree, a)->items->bounds(a.item, AccessItems::ALL);
        case Kind::Cell:
            return container_at(tree, a)->items->bounds(a.item, a.column);
        default:
            return std::nullopt;
    }
}

std::size_t child_count(const AccessTree& tree, const AccessAddress& a) {
    if (!exists(tree, a)) return 0;
    switch (a.kind) {
        case Kind::Application:
            return 1;
        case Kind::Frame:
        case Kind::Node: {
            const AccessNode& node = *node_at(tree, a);
            // Items take precedence over child nodes; child_at() makes the same choice, and the
            // two must agree for an index below the count to be valid.
            return node.items ? node.items->count() : node.children.size();
        }
        case Kind::Item: {
            const AccessNode& c = *container_at(tree, a);
            return c.role == AccessRole::Table ? c.columns.size() : 0;
        }
        default:
            return 0;
    }
}

// The caller must pass an address that exists and an i below child_count(): neither is checked
// here, and the node and its children are read directly.
AccessAddress child_at(const AccessTree& tree, const AccessAddress& a, std::size_t i) {
    switch (a.kind) {
        case Kind::Application:
            return address_of(tree, 0);
        case Kind::Frame:
        case Kind::Node: {
            const AccessNode& node = *node_at(tree, a);
            if (node.items) return {Kind::Item, node.id, i, 0};
            return address_of(tree, node.children[i]);
        }
        default:
            // Meant for a table's row, where i becomes the column of the cell and the item number
            // is carried over.
            return {Kind::Cell, a.id, a.item, i};
    }
}

std::optional<AccessAddress> parent_of(const AccessTree& tree, const AccessAddress& a) {
    if (!exists(tree, a)) return std::nullopt;
    switch (a.kind) {
        case Kind::Application:
            return std::nullopt;
        case Kind::Frame:
            return AccessAddress{Kind::Application, 0, 0, 0};
        case Kind::Node:
            // The parent may be the node at index 0, which address_of() turns into a Frame address
            // rather than a Node one.
            return address_of(tree, node_at(tree, a)->parent);
        case Kind::Item:
        case Kind::ColumnHeader:
            return AccessAddress{Kind::Node, a.id, 0, 0};
        // Going up from the cell at item 4, column 2 gives item 4, then its container's node.
        case Kind::Cell:
            return AccessAddress{Kind::Item, a.id, a.item, 0};
    }
    return std::nullopt;
}

std::optional<std::size_t> index_in_parent(const AccessTree& tree, const AccessAddress& a) {
    if (!exists(tree, a)) return std::nullopt;
    switch (a.kind) {
        case Kind::Application:
        case Kind::ColumnHeader:
            return std::nullopt;
        case Kind::Frame:
            return 0;
        case Kind::Node:
            return node_at(tree, a)->index_in_parent;
        case Kind::Item:
            return a.item;
        case Kind::Cell:
            return a.column;
    }
    return std::nullopt;
}

std::vector<AccessAction> actions_of(const AccessTree& tree, const AccessAddress& a) {
    std::vector<AccessAction> out;
    if (!exists(tree, a)) return out;
    // Null for the application, which passes exists() but has no node; the pointer is therefore
    // used only in the Node and Item branches.
    const AccessNode* node = node_at(tree, a);
    if (a.kind == Kind::Node) {
        for (const AccessAction action :
             {AccessAction::Click, AccessAction::SetText, AccessAction::Focus}) {
            if (node->offers(action)) out.push_back(action);
        }
    } else if (a.kind == Kind::Item) {
        if (node->offers(AccessAction::Select)) out.push_back(AccessAction::Select);
        // Both must agree: the container offers Enter for its items in general, and the items
        // decide which of them can be entered.
        if (node->offers(AccessAction::Enter) && node->items->enterable(a.item)) {
            out.push_back(AccessAction::Enter);
        }
    }
    return out;
}

AccessRequest request_for(const AccessAddress& a, AccessAction action, std::string text) {
    return {a.id, action, a.item, std::move(text)};
}

// Descends only into nodes that hold the point, so a child drawn outside its parent's bounds is
// not found there. When neither an item nor a child claims the point, the node itself is the
// answer.
std::optional<AccessAddress> address_at(const AccessTree& tree, std::uint32_t index, float x,
                                        float y) {
    const AccessNode& node = tree.node(index);
    if (!holds(node.bounds, x, y)) return std::nullopt;
    if (node.items) {
        // Only the shown range is searched, with last excluded, rather than each item of a long
        // list.
        const auto [first, last] = node.items->shown();
        for (std::size_t i = first; i < last; ++i) {
            const auto r = node.items->bounds(i, AccessItems::ALL);
            if (r && holds(*r, x, y)) return AccessAddress{Kind::Item, node.id, i, 0};
        }
    }
    // The last laid out is drawn on top.
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) {
        if (auto found = address_at(tree, *child, x, y)) return found;
    }
    return address_of(tree, index);
}

std::optional<AccessAddress> selected_item(const AccessTree&, const AccessNode& container) {
    if (!container.items || !container.selected_item) return std::nullopt;
    // The stored selection may lie past the end, for example index 5 when only 5 items are left;
    // that counts as no selection.
    if (*container.selected_item >= container.items->count()) return std::nullopt;
    return AccessAddress{Kind::Item, container.id, *container.selected_item, 0};
}

}  // namespace tarvok::gui
