#pragma once

// The ATK objects the atk-bridge serves on the AT-SPI bus: one for the application, one for
// the window's frame, one for each node of the tree that has been asked about, and one for each
// table row, table cell, column header or list item asked about. They hold no copy of what they
// show: each question is answered from the owner's latest tree, so an object stays the same
// from frame to frame while its node does, and the owner only has to announce the changes.

#include <atk/atk.h>

#include "access/access_address.hpp"
#include "access/access_tree.hpp"

namespace tarvok::gui::atk {

using Address = AccessAddress;

// What the objects answer from and hand their requests to: the bridge. Called on the thread
// that serves the bus, the window's.
class Owner {
public:
    virtual ~Owner() = default;
    [[nodiscard]] virtual const AccessTree& tree() const = 0;
    // The object for `address`, made when first asked for; borrowed, not a new reference.
    virtual AtkObject* object(const Address& address) = 0;
    [[nodiscard]] virtual AtkObject* application() const = 0;
    virtual void request(AccessRequest request) = 0;
    // Something asked what the window holds.
    virtual void asked() = 0;
};

// A new object (one reference, the caller's) for `address`, of the type its role needs.
AtkObject* make_object(Owner& owner, const Address& address);
// The application's root object: role application, named `name`, the frame its one child.
AtkObject* make_application(Owner& owner, const char* name);
// From now on `object` answers as defunct, and reads nothing of its owner.
void disown(AtkObject* object);

}  // namespace tarvok::gui::atk
