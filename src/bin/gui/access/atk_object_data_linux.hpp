#pragma once

// What the ATK objects of atk_objects_linux.cpp share with the interfaces they implement
// (atk_interfaces_linux.cpp): each instance's data and the ways to what it stands for.

#include <atk/atk.h>

#include <algorithm>
#include <string>

#include "access/access_lookup.hpp"
#include "access/atk_objects_linux.hpp"

namespace tarvok::gui::atk::detail {

using Kind = AddressKind;

// What a GObject instance holds besides ATK's own fields. The owner is cleared when it goes.
struct ObjectData {
    Owner* owner = nullptr;
    Address address;
    AtkRole role = ATK_ROLE_UNKNOWN;
    std::string fixed_name;  // the application's
    std::string name;        // what get_name last returned, alive until it is asked again
};

struct TarvokObject {
    AtkObject parent;
    ObjectData* data;
};

struct TarvokObjectClass {
    AtkObjectClass parent;
};

inline ObjectData& data_of(gpointer object) {
    return *reinterpret_cast<TarvokObject*>(object)->data;
}

// What an object stands for, read from the owner's latest tree.

inline const AccessTree* tree_of(const ObjectData& d) {
    return d.owner != nullptr ? &d.owner->tree() : nullptr;
}

inline bool exists(const ObjectData& d) {
    return d.owner != nullptr && tarvok::gui::exists(d.owner->tree(), d.address);
}

// The table or list an object of it belongs to, or the node itself when it is one.
inline const AccessNode* container_of(const ObjectData& d) {
    if (!exists(d)) return nullptr;
    const AccessNode* node = node_at(d.owner->tree(), d.address);
    return node != nullptr && node->items ? node : nullptr;
}

inline AtkObject* object_at(const ObjectData& d, const Address& address) {
    if (d.owner == nullptr) return nullptr;
    if (address.kind == Kind::Application) return d.owner->application();
    return d.owner->object(address);
}

inline AtkObject* new_ref(AtkObject* object) {
    return object != nullptr ? ATK_OBJECT(g_object_ref(object)) : nullptr;
}

// Whether it offers `action` to readers.
inline bool offers(const ObjectData& d, AccessAction action) {
    if (d.owner == nullptr) return false;
    const auto all = actions_of(d.owner->tree(), d.address);
    return std::find(all.begin(), all.end(), action) != all.end();
}

// A label's, heading's, field's or cell's text.
inline std::string text_now(const ObjectData& d) {
    return d.owner != nullptr ? text_of(d.owner->tree(), d.address) : std::string();
}

// The interfaces' vtables, filled in when GObject first makes a type that has them.
void action_init(gpointer iface, gpointer);
void text_init(gpointer iface, gpointer);
void editable_init(gpointer iface, gpointer);
void selection_init(gpointer iface, gpointer);
void table_init(gpointer iface, gpointer);
void table_cell_init(gpointer iface, gpointer);

}  // namespace tarvok::gui::atk::detail
