#pragma once

// What the bridges' objects answer, read from a tree by address: both systems' objects are thin
// shells over these, so that what a screen reader is told is the same on each.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "access/access_address.hpp"
#include "access/access_tree.hpp"

namespace tarvok::gui {

using AddressKind = AccessAddress::Kind;

// The address of node `index` of `tree`: the frame, or a node.
AccessAddress address_of(const AccessTree& tree, std::uint32_t index);

// Whether the tree still has what `address` stands for.
bool exists(const AccessTree& tree, const AccessAddress& address);
// Its node: for an item, a cell or a column header, its table's or list's node. Null when gone.
const AccessNode* node_at(const AccessTree& tree, const AccessAddress& address);

// The role it is shown as: an item's is a table's Row or a list's ListItem.
AccessRole role_of(const AccessTree& tree, const AccessAddress& address);
std::string name_of(const AccessTree& tree, const AccessAddress& address);
// A label's, heading's, field's or cell's text.
std::string text_of(const AccessTree& tree, const AccessAddress& address);
// An item's states are made from its container's: enabled, selectable, selected, showing.
AccessStates states_of(const AccessTree& tree, const AccessAddress& address);
std::optional<AccessRect> bounds_of(const AccessTree& tree, const AccessAddress& address);

// Children: a node's nodes, a table's or list's items, a table row's cells. The application's
// one child is the frame; column headers stand beside the table's children, not among them.
std::size_t child_count(const AccessTree& tree, const AccessAddress& address);
AccessAddress child_at(const AccessTree& tree, const AccessAddress& address, std::size_t i);
std::optional<AccessAddress> parent_of(const AccessTree& tree, const AccessAddress& address);
// Its place among its parent's children; none for the application and a column header.
std::optional<std::size_t> index_in_parent(const AccessTree& tree, const AccessAddress& address);

// What it offers: a button's Click, an item's Select and (a directory's) Enter, a field's
// SetText, a focusable node's Focus.
std::vector<AccessAction> actions_of(const AccessTree& tree, const AccessAddress& address);
// The request that asks `action` of it, for the next frame.
AccessRequest request_for(const AccessAddress& address, AccessAction action, std::string text = {});

// The deepest node or item at (x, y), in window points, within node `index`; none outside it.
std::optional<AccessAddress> address_at(const AccessTree& tree, std::uint32_t index, float x,
                                        float y);

// A table's or list's selected item, or a focused table's: the one that has the focus.
std::optional<AccessAddress> selected_item(const AccessTree& tree, const AccessNode& container);

}  // namespace tarvok::gui
