/*
 * Serves ATK's callbacks by looking up an object's address in the owner's latest tree. new_object
 * makes an instance, object_init gives it its ObjectData, and the callbacks set by
 * object_class_init and component_init read that data. The role picks one of nine GObject types
 * that differ in the interfaces they implement, since clients learn from the type what an object
 * can do. Requests go the other way, through the owner. After disown there is no owner, so a
 * callback has to test for that before it reads the tree.
 */
#include "access/atk_objects_linux.hpp"

#include <glib-object.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "access/atk_object_data_linux.hpp"

namespace tarvok::gui::atk {

using namespace detail;

namespace {

gpointer object_parent_class = nullptr;

// ---- AtkObject

const gchar* get_name(AtkObject* object) {
    ObjectData& d = data_of(object);
    if (d.address.kind == Kind::Application) return d.fixed_name.c_str();
    // ATK gets a borrowed pointer, so the string is kept in the object's data; a temporary's would
    // dangle on return. It holds until the next get_name on this object or until the object is
    // finalized.
    d.name = d.owner != nullptr ? name_of(d.owner->tree(), d.address) : std::string();
    return d.name.c_str();
}

AtkObject* get_parent(AtkObject* object) {
    const ObjectData& d = data_of(object);
    const AccessTree* tree = tree_of(d);
    if (tree == nullptr) return nullptr;
    const auto parent = parent_of(*tree, d.address);
    return parent ? object_at(d, *parent) : nullptr;
}

gint get_n_children(AtkObject* object) {
    const ObjectData& d = data_of(object);
    // The 0 also makes ref_child stop before it uses the missing owner.
    if (d.owner == nullptr) return 0;
    // A client reading the window's contents is listening, whether or not it asked for events.
    if (d.address.kind == Kind::Frame) d.owner->asked();
    return static_cast<gint>(child_count(d.owner->tree(), d.address));
}

AtkObject* ref_child(AtkObject* object, gint i) {
    const ObjectData& d = data_of(object);
    // The count is taken afresh, so an index that a change has left out of range gives null. For
    // the frame this also tells the owner that a client is listening.
    if (i < 0 || i >= get_n_children(object)) return nullptr;
    return new_ref(object_at(d, child_at(d.owner->tree(), d.address, static_cast<std::size_t>(i))));
}

gint get_index_in_parent(AtkObject* object) {
    const ObjectData& d = data_of(object);
    const AccessTree* tree = tree_of(d);
    const auto index = tree != nullptr ? index_in_parent(*tree, d.address) : std::nullopt;
    return index ? static_cast<gint>(*index) : -1;
}

AtkRole get_role(AtkObject* object) {
    return data_of(object).role;
}

// The new set's reference goes to the caller. The test for a vanished object has to come first:
// what follows uses the owner and dereferences node_at without a check.
AtkStateSet* ref_state_set(AtkObject* object) {
    AtkStateSet* set = atk_state_set_new();
    const ObjectData& d = data_of(object);
    if (!exists(d)) {
        atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    if (d.address.kind == Kind::Application) return set;
    const AccessTree& tree = d.owner->tree();
    const AccessStates states = states_of(tree, d.address);
    // ENABLED is listed twice because ATK splits it into two states. A node with ENABLED and
    // FOCUSABLE gets ENABLED, SENSITIVE and FOCUSABLE from the loop.
    constexpr std::pair<AccessStates, AtkStateType> MAPPED[] = {
        {access_state::ENABLED, ATK_STATE_ENABLED},
        {access_state::ENABLED, ATK_STATE_SENSITIVE},
        {access_state::FOCUSABLE, ATK_STATE_FOCUSABLE},
        {access_state::FOCUSED, ATK_STATE_FOCUSED},
        {access_state::SELECTABLE, ATK_STATE_SELECTABLE},
        {access_state::SELECTED, ATK_STATE_SELECTED},
        {access_state::EDITABLE, ATK_STATE_EDITABLE},
        {access_state::SHOWING, ATK_STATE_SHOWING},
    };
    for (const auto& [state, atk_state] : MAPPED) {
        if ((states & state) != 0) atk_state_set_add_state(set, atk_state);
    }
    atk_state_set_add_state(set, ATK_STATE_VISIBLE);  // laid out, if perhaps scrolled away
    switch (d.address.kind) {
        case Kind::Frame:
            atk_state_set_add_state(set, ATK_STATE_RESIZABLE);
            if (tree.placement.active) atk_state_set_add_state(set, ATK_STATE_ACTIVE);
            break;
        case Kind::Node: {
            const AccessNode& node = *node_at(tree, d.address);
            if (node.role == AccessRole::TextField) {
                atk_state_set_add_state(set, ATK_STATE_SINGLE_LINE);
            }
            // Its items are made when asked for: a client that caches must not walk them all.
            if (node.items) atk_state_set_add_state(set, ATK_STATE_MANAGES_DESCENDANTS);
            break;
        }
        // An item or cell is known by its position in a container, so a client should not keep the
        // object for long. This is the counterpart of MANAGES_DESCENDANTS on the container.
        case Kind::Item:
        case Kind::Cell:
            atk_state_set_add_state(set, ATK_STATE_TRANSIENT);
            break;
        default:
            break;
    }
    return set;
}

// The attribute and both strings come from GLib's allocator because the receiver frees the set
// with atk_attribute_set_free. Callers must store the result: appending to an empty list makes a
// new head.
AtkAttributeSet* add_attribute(AtkAttributeSet* set, const char* name, const std::string& value) {
    auto* attribute = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    attribute->name = g_strdup(name);
    attribute->value = g_strdup(value.c_str());
    return g_slist_append(set, attribute);
}

AtkAttributeSet* get_attributes(AtkObject* object) {
    const ObjectData& d = data_of(object);
    AtkAttributeSet* set = nullptr;
    if (d.address.kind != Kind::Node || !exists(d)) return set;
    const AccessNode& node = *node_at(d.owner->tree(), d.address);
    if (node.role == AccessRole::Heading && node.level > 0) {
        set = add_attribute(set, "level", std::to_string(node.level));
    }
    if (node.has(access_state::LIVE)) {
        // As live regions of web pages are marked: read on change, after what is being said.
        for (const char* name : {"live", "container-live"})
            set = add_attribute(set, name, "polite");
        for (const char* name : {"atomic", "container-atomic"})
            set = add_attribute(set, name, "true");
    }
    return set;
}

void finalize(GObject* object) {
    // Frees what object_init allocated, then chains up so that AtkObject and GObject release their
    // own fields; without that call they would leak.
    delete reinterpret_cast<TarvokObject*>(object)->data;
    G_OBJECT_CLASS(object_parent_class)->finalize(object);
}

// Runs for TarvokAccessible alone, as the derived types register no class_init and inherit these
// callbacks. Run for a derived type, it would set object_parent_class to TarvokAccessible, and
// finalize would then call itself without end.
void object_class_init(gpointer klass, gpointer) {
    object_parent_class = g_type_class_peek_parent(klass);
    G_OBJECT_CLASS(klass)->finalize = finalize;
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_name = get_name;
    atk->get_parent = get_parent;
    atk->get_n_children = get_n_children;
    atk->ref_child = ref_child;
    atk->get_index_in_parent = get_index_in_parent;
    atk->get_role = get_role;
    atk->ref_state_set = ref_state_set;
    atk->get_attributes = get_attributes;
}

void object_init(GTypeInstance* instance, gpointer) {
    reinterpret_cast<TarvokObject*>(instance)->data = new ObjectData{};
}

// ---- AtkComponent

void get_extents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                 AtkCoordType coords) {
    const ObjectData& d = data_of(component);
    *x = *y = *width = *height = -1;
    const std::optional<AccessRect> r =
        d.owner != nullptr ? bounds_of(d.owner->tree(), d.address) : std::nullopt;
    // The four -1s stay as the answer when there are no bounds to give.
    if (!r) return;
    const AccessPlacement& at = d.owner->tree().placement;
    // The tree measures in points. With min_x 10, two units per point and the window at 100, x is
    // 20 in window coordinates and 120 on the screen.
    const float k = at.units_per_point;
    float left = r->min_x * k;
    float top = r->min_y * k;
    if (coords == ATK_XY_SCREEN) {
        left += at.x;
        top += at.y;
    } else if (coords == ATK_XY_PARENT) {
        AtkObject* parent = get_parent(ATK_OBJECT(component));
        if (parent != nullptr && ATK_IS_COMPONENT(parent)) {
            // Both rectangles are taken in window coordinates. A parent at 8 turns a left of 20
            // into 12; one without bounds answers -1, which max makes 0, so it shifts nothing.
            gint px = 0;
            gint py = 0;
            gint pw = 0;
            gint ph = 0;
            atk_component_get_extents(ATK_COMPONENT(parent), &px, &py, &pw, &ph, ATK_XY_WINDOW);
            left -= static_cast<float>(std::max(px, 0));
            top -= static_cast<float>(std::max(py, 0));
        }
    }
    *x = static_cast<gint>(left);
    *y = static_cast<gint>(top);
    *width = static_cast<gint>((r->max_x - r->min_x) * k);
    *height = static_cast<gint>((r->max_y - r->min_y) * k);
}

AtkObject* ref_accessible_at_point(AtkComponent* component, gint x, gint y, AtkCoordType coords) {
    const ObjectData& d = data_of(component);
    // An item or cell carries its container's id, so the lookup below would search the container
    // instead; those kinds answer null. That the object exists is what allows tree.find to be
    // dereferenced.
    if (!exists(d) || (d.address.kind != Kind::Frame && d.address.kind != Kind::Node)) {
        return nullptr;
    }
    const AccessTree& tree = d.owner->tree();
    const AccessPlacement& at = tree.placement;
    const bool screen = coords == ATK_XY_SCREEN;
    // The reverse of get_extents: 120 on the screen, with the window at 100 and two units per
    // point, is 10 points.
    const float px = (static_cast<float>(x) - (screen ? at.x : 0.0f)) / at.units_per_point;
    const float py = (static_cast<float>(y) - (screen ? at.y : 0.0f)) / at.units_per_point;
    const auto found = address_at(tree, *tree.find(d.address.id), px, py);
    return found ? new_ref(object_at(d, *found)) : nullptr;
}

gboolean grab_focus(AtkComponent* component) {
    const ObjectData& d = data_of(component);
    // TRUE means that the request was handed to the owner, not that the focus has moved.
    if (!offers(d, AccessAction::Focus)) return FALSE;
    d.owner->request(request_for(d.address, AccessAction::Focus));
    return TRUE;
}

void component_init(gpointer iface, gpointer) {
    auto* c = static_cast<AtkComponentIface*>(iface);
    c->get_extents = get_extents;
    c->ref_accessible_at_point = ref_accessible_at_point;
    c->grab_focus = grab_focus;
}

// The frame is a window: AtkWindow has no functions, only the signals that announce its
// activation.
void window_init(gpointer, gpointer) {}

// ---- Types: one per set of interfaces.

GType object_type() {
    // C++ runs a static's initialiser once, even if two threads arrive together, and GLib does not
    // register the same name twice.
    static const GType type = [] {
        const GTypeInfo info{sizeof(TarvokObjectClass),
                             nullptr,
                             nullptr,
                             object_class_init,
                             nullptr,
                             nullptr,
                             sizeof(TarvokObject),
                             0,
                             object_init,
                             nullptr};
        return g_type_register_static(ATK_TYPE_OBJECT, "TarvokAccessible", &info, GTypeFlags{});
    }();
    return type;
}

struct Interface {
    GType type;
    GInterfaceInitFunc init;
};

// The sizes are the base type's because a derived type adds no fields. Interfaces are added right
// after registration, before the type has a class or an instance.
GType derived_type(const char* name, std::initializer_list<Interface> interfaces) {
    const GTypeInfo info{sizeof(TarvokObjectClass), nullptr, nullptr, nullptr, nullptr, nullptr,
                         sizeof(TarvokObject),      0,       nullptr, nullptr};
    const GType type = g_type_register_static(object_type(), name, &info, GTypeFlags{});
    for (const Interface& i : interfaces) {
        const GInterfaceInfo implementation{i.init, nullptr, nullptr};
        g_type_add_interface_static(type, i.type, &implementation);
    }
    return type;
}

// GObject registers a type once per process; these are its identities, made on first use.
struct Types {
    // get() fills these by position. They share one C++ type, so a wrong order would still
    // compile: change both lists together.
    GType frame, panel, text, button, field, table, list, item, cell;

    static const Types& get() {
        static const Types types = [] {
            const Interface component{ATK_TYPE_COMPONENT, component_init};
            const Interface text{ATK_TYPE_TEXT, text_init};
            const Interface action{ATK_TYPE_ACTION, action_init};
            const Interface selection{ATK_TYPE_SELECTION, selection_init};
            return Types{
                derived_type("TarvokAccessibleFrame", {component, {ATK_TYPE_WINDOW, window_init}}),
                derived_type("TarvokAccessiblePanel", {component}),
                derived_type("TarvokAccessibleText", {component, text}),
                derived_type("TarvokAccessibleButton", {component, action}),
                derived_type("TarvokAccessibleField",
                             {component, text, {ATK_TYPE_EDITABLE_TEXT, editable_init}}),
                derived_type("TarvokAccessibleTable",
                             {component, {ATK_TYPE_TABLE, table_init}, selection}),
                derived_type("TarvokAccessibleList", {component, selection}),
                derived_type("TarvokAccessibleItem", {component, action}),
                derived_type("TarvokAccessibleCell",
                             {component, text, {ATK_TYPE_TABLE_CELL, table_cell_init}}),
            };
        }();
        return types;
    }
};

// With no default case, a compiler that checks enum switches can report a role left out here. The
// last return covers values outside the enum.
AtkRole atk_role(AccessRole role) {
    switch (role) {
        case AccessRole::Frame:
            return ATK_ROLE_FRAME;
        case AccessRole::Panel:
            return ATK_ROLE_PANEL;
        case AccessRole::Heading:
            return ATK_ROLE_HEADING;
        case AccessRole::Label:
            return ATK_ROLE_LABEL;
        case AccessRole::Button:
            return ATK_ROLE_PUSH_BUTTON;
        case AccessRole::TextField:
            return ATK_ROLE_TEXT;  // as GTK's one-line entries are
        case AccessRole::Table:
            return ATK_ROLE_TABLE;
        case AccessRole::List:
            return ATK_ROLE_LIST;
        case AccessRole::Dialog:
            return ATK_ROLE_DIALOG;
        case AccessRole::ColumnHeader:
            return ATK_ROLE_COLUMN_HEADER;
        case AccessRole::Row:
            return ATK_ROLE_TABLE_ROW;
        case AccessRole::Cell:
            return ATK_ROLE_TABLE_CELL;
        case AccessRole::ListItem:
            return ATK_ROLE_LIST_ITEM;
    }
    return ATK_ROLE_UNKNOWN;
}

// Panel, Dialog and ColumnHeader take the default, which has the component interface alone. Row
// and ListItem share a type because both need component and action.
GType type_for(AccessRole role) {
    const Types& t = Types::get();
    switch (role) {
        case AccessRole::Frame:
            return t.frame;
        case AccessRole::Heading:
        case AccessRole::Label:
            return t.text;
        case AccessRole::Button:
            return t.button;
        case AccessRole::TextField:
            return t.field;
        case AccessRole::Table:
            return t.table;
        case AccessRole::List:
            return t.list;
        case AccessRole::Row:
        case AccessRole::ListItem:
            return t.item;
        case AccessRole::Cell:
            return t.cell;
        default:
            return t.panel;
    }
}

// The caller owns the one reference from g_object_new. The role is stored twice: get_role answers
// from the data, while object->role is the field in ATK's own struct.
AtkObject* new_object(GType type, Owner& owner, const Address& address, AtkRole role) {
    auto* object = ATK_OBJECT(g_object_new(type, nullptr));
    ObjectData& d = data_of(object);
    d.owner = &owner;
    d.address = address;
    d.role = role;
    object->role = role;
    object->layer = address.kind == Kind::Frame ? ATK_LAYER_WINDOW : ATK_LAYER_WIDGET;
    return object;
}

}  // namespace

AtkObject* make_object(Owner& owner, const Address& address) {
    const AccessTree& tree = owner.tree();
    // The qualified name picks the exists that takes a tree and an address, not the one above that
    // takes an object's data. Once it holds, the role can be looked up.
    if (address.kind == Kind::Application || !tarvok::gui::exists(tree, address)) return nullptr;
    const AccessRole role = role_of(tree, address);
    return new_object(type_for(role), owner, address, atk_role(role));
}

// make_object refuses Kind::Application, so the root is made here. Its plain base type implements
// no interface, which leaves it without extents, text or actions.
AtkObject* make_application(Owner& owner, const char* name) {
    AtkObject* object =
        new_object(object_type(), owner, {Kind::Application, 0, 0, 0}, ATK_ROLE_APPLICATION);
    data_of(object).fixed_name = name;
    return object;
}

// Clients may hold references after the owner has gone, so the object lives on and just its link
// is cut. This has to happen before the owner is destroyed, as the object keeps a plain pointer to
// it. A node's object then has an empty name, no children and extents of -1.
void disown(AtkObject* object) {
    data_of(object).owner = nullptr;
}

}  // namespace tarvok::gui::atk
