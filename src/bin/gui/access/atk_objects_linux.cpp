#include "access/atk_objects_linux.hpp"

#include <glib-object.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "access/access_lookup.hpp"

namespace tarvok::gui::atk {
namespace {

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

gpointer object_parent_class = nullptr;

ObjectData& data_of(gpointer object) {
    return *reinterpret_cast<TarvokObject*>(object)->data;
}

// ---- What an object stands for, read from the owner's latest tree.

const AccessTree* tree_of(const ObjectData& d) {
    return d.owner != nullptr ? &d.owner->tree() : nullptr;
}

bool exists(const ObjectData& d) {
    return d.owner != nullptr && tarvok::gui::exists(d.owner->tree(), d.address);
}

// The table or list an object of it belongs to, or the node itself when it is one.
const AccessNode* container_of(const ObjectData& d) {
    if (!exists(d)) return nullptr;
    const AccessNode* node = node_at(d.owner->tree(), d.address);
    return node != nullptr && node->items ? node : nullptr;
}

AtkObject* object_at(const ObjectData& d, const Address& address) {
    if (d.owner == nullptr) return nullptr;
    if (address.kind == Kind::Application) return d.owner->application();
    return d.owner->object(address);
}

AtkObject* new_ref(AtkObject* object) {
    return object != nullptr ? ATK_OBJECT(g_object_ref(object)) : nullptr;
}

// ---- AtkObject

const gchar* get_name(AtkObject* object) {
    ObjectData& d = data_of(object);
    if (d.address.kind == Kind::Application) return d.fixed_name.c_str();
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
    if (d.owner == nullptr) return 0;
    // A client reading the window's contents is listening, whether or not it asked for events.
    if (d.address.kind == Kind::Frame) d.owner->asked();
    return static_cast<gint>(child_count(d.owner->tree(), d.address));
}

AtkObject* ref_child(AtkObject* object, gint i) {
    const ObjectData& d = data_of(object);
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
        case Kind::Item:
        case Kind::Cell:
            atk_state_set_add_state(set, ATK_STATE_TRANSIENT);
            break;
        default:
            break;
    }
    return set;
}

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
    delete reinterpret_cast<TarvokObject*>(object)->data;
    G_OBJECT_CLASS(object_parent_class)->finalize(object);
}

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
    if (!r) return;
    const AccessPlacement& at = d.owner->tree().placement;
    const float k = at.units_per_point;
    float left = r->min_x * k;
    float top = r->min_y * k;
    if (coords == ATK_XY_SCREEN) {
        left += at.x;
        top += at.y;
    } else if (coords == ATK_XY_PARENT) {
        AtkObject* parent = get_parent(ATK_OBJECT(component));
        if (parent != nullptr && ATK_IS_COMPONENT(parent)) {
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
    if (!exists(d) || (d.address.kind != Kind::Frame && d.address.kind != Kind::Node)) {
        return nullptr;
    }
    const AccessTree& tree = d.owner->tree();
    const AccessPlacement& at = tree.placement;
    const bool screen = coords == ATK_XY_SCREEN;
    const float px = (static_cast<float>(x) - (screen ? at.x : 0.0f)) / at.units_per_point;
    const float py = (static_cast<float>(y) - (screen ? at.y : 0.0f)) / at.units_per_point;
    const auto found = address_at(tree, *tree.find(d.address.id), px, py);
    return found ? new_ref(object_at(d, *found)) : nullptr;
}

bool offers(const ObjectData& d, AccessAction action) {
    if (d.owner == nullptr) return false;
    const auto all = actions_of(d.owner->tree(), d.address);
    return std::find(all.begin(), all.end(), action) != all.end();
}

gboolean grab_focus(AtkComponent* component) {
    const ObjectData& d = data_of(component);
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

// ---- AtkAction: a button's click; a row's or item's selection, and entering a directory's.

struct ActionInfo {
    AccessAction action;
    const char* name;
    const char* localized;
    const char* description;
};

constexpr ActionInfo ACTIONS[] = {
    {AccessAction::Click, "click", "Click", "Presses the button"},
    {AccessAction::Select, "select", "Select", "Selects the entry"},
    {AccessAction::Enter, "activate", "Enter", "Enters the directory"},
};

std::vector<ActionInfo> actions_of(const ObjectData& d) {
    std::vector<ActionInfo> out;
    if (d.owner == nullptr) return out;
    for (const AccessAction action : tarvok::gui::actions_of(d.owner->tree(), d.address)) {
        for (const ActionInfo& info : ACTIONS) {
            if (info.action == action) out.push_back(info);
        }
    }
    return out;
}

std::optional<ActionInfo> action_at(AtkAction* action, gint i) {
    const std::vector<ActionInfo> all = actions_of(data_of(action));
    if (i < 0 || static_cast<std::size_t>(i) >= all.size()) return std::nullopt;
    return all[static_cast<std::size_t>(i)];
}

gboolean do_action(AtkAction* action, gint i) {
    const auto info = action_at(action, i);
    if (!info) return FALSE;
    const ObjectData& d = data_of(action);
    d.owner->request(request_for(d.address, info->action));
    return TRUE;
}

gint get_n_actions(AtkAction* action) {
    return static_cast<gint>(actions_of(data_of(action)).size());
}

const gchar* action_name(AtkAction* action, gint i) {
    const auto info = action_at(action, i);
    return info ? info->name : nullptr;
}

const gchar* action_localized_name(AtkAction* action, gint i) {
    const auto info = action_at(action, i);
    return info ? info->localized : nullptr;
}

const gchar* action_description(AtkAction* action, gint i) {
    const auto info = action_at(action, i);
    return info ? info->description : nullptr;
}

void action_init(gpointer iface, gpointer) {
    auto* a = static_cast<AtkActionIface*>(iface);
    a->do_action = do_action;
    a->get_n_actions = get_n_actions;
    a->get_name = action_name;
    a->get_localized_name = action_localized_name;
    a->get_description = action_description;
}

// ---- AtkText: every text is one line.

glong character_count(const std::string& text) {
    return g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size()));
}

gchar* characters(const std::string& text, glong start, glong end) {
    const glong count = character_count(text);
    if (end < 0 || end > count) end = count;
    start = std::clamp(start, glong{0}, end);
    return g_utf8_substring(text.c_str(), start, end);
}

std::string text_now(const ObjectData& d) {
    return d.owner != nullptr ? text_of(d.owner->tree(), d.address) : std::string();
}

gchar* get_text(AtkText* t, gint start, gint end) {
    return characters(text_now(data_of(t)), start, end);
}

gint get_character_count(AtkText* t) {
    return static_cast<gint>(character_count(text_now(data_of(t))));
}

gunichar get_character_at_offset(AtkText* t, gint offset) {
    const std::string text = text_now(data_of(t));
    if (offset < 0 || offset >= character_count(text)) return 0;
    return g_utf8_get_char(g_utf8_offset_to_pointer(text.c_str(), offset));
}

gint get_caret_offset(AtkText* t) {
    const ObjectData& d = data_of(t);
    if (!offers(d, AccessAction::SetText)) return -1;
    return static_cast<gint>(character_count(text_now(d)));
}

// The word (a run between spaces) around `offset`, or the whole line.
gchar* text_around(AtkText* t, gint offset, bool word, gint* start, gint* end) {
    const std::string text = text_now(data_of(t));
    const glong count = character_count(text);
    glong from = 0;
    glong to = count;
    if (word && offset >= 0 && offset < count) {
        const auto space_at = [&](glong i) {
            return g_unichar_isspace(g_utf8_get_char(g_utf8_offset_to_pointer(text.c_str(), i)));
        };
        from = offset;
        while (from > 0 && !space_at(from - 1)) --from;
        to = offset;
        while (to < count && !space_at(to)) ++to;
    }
    *start = static_cast<gint>(from);
    *end = static_cast<gint>(to);
    return characters(text, from, to);
}

gchar* get_string_at_offset(AtkText* t, gint offset, AtkTextGranularity granularity, gint* start,
                            gint* end) {
    if (granularity == ATK_TEXT_GRANULARITY_CHAR) {
        const std::string text = text_now(data_of(t));
        const glong count = character_count(text);
        const glong at = std::clamp(static_cast<glong>(offset), glong{0}, count);
        *start = static_cast<gint>(at);
        *end = static_cast<gint>(std::min(at + 1, count));
        return characters(text, *start, *end);
    }
    return text_around(t, offset, granularity == ATK_TEXT_GRANULARITY_WORD, start, end);
}

gchar* get_text_at_offset(AtkText* t, gint offset, AtkTextBoundary boundary, gint* start,
                          gint* end) {
    switch (boundary) {
        case ATK_TEXT_BOUNDARY_CHAR:
            return get_string_at_offset(t, offset, ATK_TEXT_GRANULARITY_CHAR, start, end);
        case ATK_TEXT_BOUNDARY_WORD_START:
        case ATK_TEXT_BOUNDARY_WORD_END:
            return text_around(t, offset, true, start, end);
        default:
            return text_around(t, offset, false, start, end);
    }
}

gint get_n_selections(AtkText*) {
    return 0;
}

// One run of the default attributes across the whole text: readers split text into runs (of a
// language, say) and find none in text that says nothing of its runs.
AtkAttributeSet* get_run_attributes(AtkText* t, gint, gint* start, gint* end) {
    *start = 0;
    *end = get_character_count(t);
    return nullptr;
}

void text_init(gpointer iface, gpointer) {
    auto* t = static_cast<AtkTextIface*>(iface);
    t->get_text = get_text;
    t->get_character_count = get_character_count;
    t->get_character_at_offset = get_character_at_offset;
    t->get_caret_offset = get_caret_offset;
    t->get_string_at_offset = get_string_at_offset;
    t->get_text_at_offset = get_text_at_offset;
    t->get_n_selections = get_n_selections;
    t->get_run_attributes = get_run_attributes;
}

// ---- AtkEditableText: the path field, edited as typing would.

void ask_text(AtkEditableText* e, std::string text) {
    const ObjectData& d = data_of(e);
    if (!offers(d, AccessAction::SetText)) return;
    d.owner->request(request_for(d.address, AccessAction::SetText, std::move(text)));
}

void set_text_contents(AtkEditableText* e, const gchar* text) {
    ask_text(e, text != nullptr ? text : "");
}

void insert_text(AtkEditableText* e, const gchar* text, gint length, gint* position) {
    const std::string was = text_now(data_of(e));
    const glong count = character_count(was);
    const glong at = std::clamp(static_cast<glong>(*position), glong{0}, count);
    const std::size_t byte =
        static_cast<std::size_t>(g_utf8_offset_to_pointer(was.c_str(), at) - was.c_str());
    const std::string added = length < 0 ? std::string(text) : std::string(text, length);
    ask_text(e, was.substr(0, byte) + added + was.substr(byte));
    *position = static_cast<gint>(at + character_count(added));
}

void delete_text(AtkEditableText* e, gint start, gint end) {
    const std::string was = text_now(data_of(e));
    gchar* before = characters(was, 0, start);
    gchar* after = characters(was, std::max(start, end), -1);
    ask_text(e, std::string(before) + after);
    g_free(before);
    g_free(after);
}

void editable_init(gpointer iface, gpointer) {
    auto* e = static_cast<AtkEditableTextIface*>(iface);
    e->set_text_contents = set_text_contents;
    e->insert_text = insert_text;
    e->delete_text = delete_text;
}

// ---- AtkSelection: a table's rows or a list's items, one selected at most.

const AccessNode* selecting(gpointer object) {
    const ObjectData& d = data_of(object);
    return d.address.kind == Kind::Node || d.address.kind == Kind::Frame ? container_of(d)
                                                                         : nullptr;
}

gboolean add_selection(AtkSelection* s, gint i) {
    const AccessNode* c = selecting(s);
    if (c == nullptr || i < 0 || static_cast<std::size_t>(i) >= c->items->count() ||
        !c->offers(AccessAction::Select)) {
        return FALSE;
    }
    data_of(s).owner->request({c->id, AccessAction::Select, static_cast<std::size_t>(i), {}});
    return TRUE;
}

gboolean refuse_selection(AtkSelection*) {
    return FALSE;  // one entry is always selected, or none can be: nothing to clear or add
}

gboolean refuse_removal(AtkSelection*, gint) {
    return FALSE;
}

AtkObject* ref_selection(AtkSelection* s, gint i) {
    const AccessNode* c = selecting(s);
    if (c == nullptr || i != 0) return nullptr;
    const auto item = selected_item(data_of(s).owner->tree(), *c);
    return item ? new_ref(object_at(data_of(s), *item)) : nullptr;
}

gint get_selection_count(AtkSelection* s) {
    const AccessNode* c = selecting(s);
    return c != nullptr && selected_item(data_of(s).owner->tree(), *c) ? 1 : 0;
}

gboolean is_child_selected(AtkSelection* s, gint i) {
    const AccessNode* c = selecting(s);
    return c != nullptr && i >= 0 && c->selected_item == static_cast<std::size_t>(i);
}

void selection_init(gpointer iface, gpointer) {
    auto* s = static_cast<AtkSelectionIface*>(iface);
    s->add_selection = add_selection;
    s->clear_selection = refuse_selection;
    s->select_all_selection = refuse_selection;
    s->remove_selection = refuse_removal;
    s->ref_selection = ref_selection;
    s->get_selection_count = get_selection_count;
    s->is_child_selected = is_child_selected;
}

// ---- AtkTable: rows are the table's children, cells the rows'; the column headers stand
// beside them.

const AccessNode* table_of(AtkTable* t) {
    return selecting(t);
}

bool in_table(const AccessNode* c, gint row, gint column) {
    return c != nullptr && row >= 0 && column >= 0 &&
           static_cast<std::size_t>(row) < c->items->count() &&
           static_cast<std::size_t>(column) < c->columns.size();
}

AtkObject* table_ref_at(AtkTable* t, gint row, gint column) {
    const AccessNode* c = table_of(t);
    if (!in_table(c, row, column)) return nullptr;
    return new_ref(object_at(data_of(t), {Kind::Cell, c->id, static_cast<std::size_t>(row),
                                          static_cast<std::size_t>(column)}));
}

// Indices of the deprecated flat form: a row's index is its place among the table's children.
gint table_index_at(AtkTable* t, gint row, gint column) {
    return in_table(table_of(t), row, column) ? row : -1;
}

gint table_row_at_index(AtkTable*, gint index) {
    return index;
}

gint table_column_at_index(AtkTable*, gint) {
    return 0;
}

gint table_n_columns(AtkTable* t) {
    const AccessNode* c = table_of(t);
    return c != nullptr ? static_cast<gint>(c->columns.size()) : 0;
}

gint table_n_rows(AtkTable* t) {
    const AccessNode* c = table_of(t);
    return c != nullptr ? static_cast<gint>(c->items->count()) : 0;
}

gint one_cell(AtkTable*, gint, gint) {
    return 1;
}

const gchar* table_column_description(AtkTable* t, gint column) {
    const AccessNode* c = table_of(t);
    if (!in_table(c, 0, column) &&
        !(c != nullptr && column >= 0 && static_cast<std::size_t>(column) < c->columns.size())) {
        return nullptr;
    }
    return c->columns[static_cast<std::size_t>(column)].c_str();
}

AtkObject* table_column_header(AtkTable* t, gint column) {
    const AccessNode* c = table_of(t);
    if (c == nullptr || column < 0 || static_cast<std::size_t>(column) >= c->columns.size()) {
        return nullptr;
    }
    // A borrowed reference, as ATK's table returns its headers.
    return object_at(data_of(t), {Kind::ColumnHeader, c->id, 0, static_cast<std::size_t>(column)});
}

gint table_selected_rows(AtkTable* t, gint** rows) {
    const AccessNode* c = table_of(t);
    if (c == nullptr || !c->selected_item) {
        *rows = nullptr;
        return 0;
    }
    *rows = static_cast<gint*>(g_malloc(sizeof(gint)));
    **rows = static_cast<gint>(*c->selected_item);
    return 1;
}

gint table_selected_columns(AtkTable*, gint** columns) {
    *columns = nullptr;
    return 0;
}

gboolean table_row_selected(AtkTable* t, gint row) {
    const AccessNode* c = table_of(t);
    return c != nullptr && row >= 0 && c->selected_item == static_cast<std::size_t>(row);
}

gboolean table_selected(AtkTable* t, gint row, gint) {
    return table_row_selected(t, row);
}

gboolean table_column_selected(AtkTable*, gint) {
    return FALSE;
}

gboolean table_add_row_selection(AtkTable* t, gint row) {
    return add_selection(ATK_SELECTION(t), row);
}

void table_init(gpointer iface, gpointer) {
    auto* t = static_cast<AtkTableIface*>(iface);
    t->ref_at = table_ref_at;
    t->get_index_at = table_index_at;
    t->get_row_at_index = table_row_at_index;
    t->get_column_at_index = table_column_at_index;
    t->get_n_columns = table_n_columns;
    t->get_n_rows = table_n_rows;
    t->get_column_extent_at = one_cell;
    t->get_row_extent_at = one_cell;
    t->get_column_description = table_column_description;
    t->get_column_header = table_column_header;
    t->get_selected_rows = table_selected_rows;
    t->get_selected_columns = table_selected_columns;
    t->is_row_selected = table_row_selected;
    t->is_selected = table_selected;
    t->is_column_selected = table_column_selected;
    t->add_row_selection = table_add_row_selection;
}

// ---- AtkTableCell

gint cell_span(AtkTableCell*) {
    return 1;
}

GPtrArray* cell_column_headers(AtkTableCell* cell) {
    GPtrArray* headers = g_ptr_array_new_with_free_func(g_object_unref);
    const ObjectData& d = data_of(cell);
    if (exists(d)) {
        AtkObject* header = object_at(d, {Kind::ColumnHeader, d.address.id, 0, d.address.column});
        if (header != nullptr) g_ptr_array_add(headers, g_object_ref(header));
    }
    return headers;
}

GPtrArray* cell_row_headers(AtkTableCell*) {
    return g_ptr_array_new_with_free_func(g_object_unref);
}

gboolean cell_position(AtkTableCell* cell, gint* row, gint* column) {
    const ObjectData& d = data_of(cell);
    if (!exists(d)) return FALSE;
    *row = static_cast<gint>(d.address.item);
    *column = static_cast<gint>(d.address.column);
    return TRUE;
}

gboolean cell_row_column_span(AtkTableCell* cell, gint* row, gint* column, gint* row_span,
                              gint* column_span) {
    *row_span = *column_span = 1;
    return cell_position(cell, row, column);
}

AtkObject* cell_table(AtkTableCell* cell) {
    const ObjectData& d = data_of(cell);
    return exists(d) ? new_ref(object_at(d, {Kind::Node, d.address.id, 0, 0})) : nullptr;
}

void table_cell_init(gpointer iface, gpointer) {
    auto* c = static_cast<AtkTableCellIface*>(iface);
    c->get_column_span = cell_span;
    c->get_row_span = cell_span;
    c->get_column_header_cells = cell_column_headers;
    c->get_row_header_cells = cell_row_headers;
    c->get_position = cell_position;
    c->get_row_column_span = cell_row_column_span;
    c->get_table = cell_table;
}

// The frame is a window: it announces its activation through AtkWindow's signals.
void window_init(gpointer, gpointer) {}

// ---- Types: one per set of interfaces.

GType object_type() {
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
    if (address.kind == Kind::Application || !tarvok::gui::exists(tree, address)) return nullptr;
    const AccessRole role = role_of(tree, address);
    return new_object(type_for(role), owner, address, atk_role(role));
}

AtkObject* make_application(Owner& owner, const char* name) {
    AtkObject* object =
        new_object(object_type(), owner, {Kind::Application, 0, 0, 0}, ATK_ROLE_APPLICATION);
    data_of(object).fixed_name = name;
    return object;
}

void disown(AtkObject* object) {
    data_of(object).owner = nullptr;
}

}  // namespace tarvok::gui::atk
