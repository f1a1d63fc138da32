// The ATK interfaces the objects implement beyond AtkObject and AtkComponent: a button's,
// row's or tile's actions, text, the path field's editing, a table's or list's selection, the
// table and its cells.
#include <glib-object.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "access/atk_object_data_linux.hpp"

namespace tarvok::gui::atk::detail {
namespace {

// ---- AtkAction: a button's click; a row's or item's selection, and entering a directory's.

struct ActionInfo {
    AccessAction action;
    const char* name;
    const char* localized;
    const char* description;
};

// The actions that can be shown as ATK actions, with their words. An action with no row here, such
// as Focus or SetText, is left out of the list readers see and takes up no index.
constexpr ActionInfo ACTIONS[] = {
    {AccessAction::Click, "click", "Click", "Presses the button"},
    {AccessAction::Select, "select", "Select", "Selects the entry"},
    {AccessAction::Enter, "activate", "Enter", "Enters the directory"},
};

// Builds the list afresh from the owner's current tree on each call. Its order is that of the
// tree's lookup, not of ACTIONS, and ATK's action index counts along it. An object whose owner has
// gone has no actions.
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

// Turns ATK's index into an action, or nothing when it is negative or past the end. The list is
// rebuilt each time, so an index is only good for the tree of the moment.
std::optional<ActionInfo> action_at(AtkAction* action, gint i) {
    const std::vector<ActionInfo> all = actions_of(data_of(action));
    if (i < 0 || static_cast<std::size_t>(i) >= all.size()) return std::nullopt;
    return all[static_cast<std::size_t>(i)];
}

// TRUE means that the request was handed to the owner, not that the action has been carried out: a
// later frame acts on it.
gboolean do_action(AtkAction* action, gint i) {
    const auto info = action_at(action, i);
    if (!info) return FALSE;
    const ObjectData& d = data_of(action);
    // The owner needs no check here: without one the action list is empty and action_at() has
    // already returned nothing.
    d.owner->request(request_for(d.address, info->action));
    return TRUE;
}

gint get_n_actions(AtkAction* action) {
    return static_cast<gint>(actions_of(data_of(action)).size());
}

// The local copy of the info dies on return, but the pointer stays good because it leads to a
// string literal in ACTIONS.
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

}  // namespace

// Every slot that takes an index goes through action_at(), so count, names and execution agree on
// what an index means as long as the tree stays the same.
void action_init(gpointer iface, gpointer) {
    auto* a = static_cast<AtkActionIface*>(iface);
    a->do_action = do_action;
    a->get_n_actions = get_n_actions;
    a->get_name = action_name;
    a->get_localized_name = action_localized_name;
    a->get_description = action_description;
}

namespace {

// ---- AtkText: every text is one line.

glong character_count(const std::string& text) {
    // Counts characters, not bytes, as ATK's offsets do: "é" is two bytes in UTF-8 and counts as
    // one.
    return g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size()));
}

// The characters [start, end) as a new string the caller frees with g_free. A negative end, or one
// past the text, means the end of the text: for "abc", 1 and -1 give "bc".
gchar* characters(const std::string& text, glong start, glong end) {
    const glong count = character_count(text);
    if (end < 0 || end > count) end = count;
    // Clamped after end is settled, so a start past it gives an empty string and g_utf8_substring
    // never gets a reversed range.
    start = std::clamp(start, glong{0}, end);
    return g_utf8_substring(text.c_str(), start, end);
}

gchar* get_text(AtkText* t, gint start, gint end) {
    return characters(text_now(data_of(t)), start, end);
}

gint get_character_count(AtkText* t) {
    return static_cast<gint>(character_count(text_now(data_of(t))));
}

gunichar get_character_at_offset(AtkText* t, gint offset) {
    const std::string text = text_now(data_of(t));
    // The offset equal to the count is refused too: no character stands there, only the
    // terminator.
    if (offset < 0 || offset >= character_count(text)) return 0;
    return g_utf8_get_char(g_utf8_offset_to_pointer(text.c_str(), offset));
}

// The caret is reported at the end of the text in a field that can be edited, and as -1, meaning
// none, in anything else.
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
    // An offset outside the text, the one just past its last character included, skips the search
    // and gets the whole line.
    if (word && offset >= 0 && offset < count) {
        const auto space_at = [&](glong i) {
            return g_unichar_isspace(g_utf8_get_char(g_utf8_offset_to_pointer(text.c_str(), i)));
        };
        // The left edge looks at the character before it and the right edge at the one on it, so
        // the range holds no space. In "ab cd", offset 1 gives [0, 2) and offset 3 gives [3, 5);
        // offset 2, the space itself, gives the word before it, [0, 2).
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
        // An offset past the end is pulled back to it and gives an empty range there: for "ab",
        // offset 5 gives start 2 and end 2.
        const glong at = std::clamp(static_cast<glong>(offset), glong{0}, count);
        *start = static_cast<gint>(at);
        *end = static_cast<gint>(std::min(at + 1, count));
        return characters(text, *start, *end);
    }
    // Granularities other than character and word all come to the whole text, since it is a single
    // line.
    return text_around(t, offset, granularity == ATK_TEXT_GRANULARITY_WORD, start, end);
}

// The older form of get_string_at_offset(), answered by the same helpers so that both agree. Word
// start and word end are not told apart: either gives the word without the spaces around it.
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
    // A null set is an empty list in GLib, so the run has bounds but names no attributes.
    return nullptr;
}

}  // namespace

// All of these read the text anew through text_now(), so offsets a reader kept from an earlier
// call may not fit the text once the tree has changed.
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

namespace {

// ---- AtkEditableText: the path field, edited as typing would.

void ask_text(AtkEditableText* e, std::string text) {
    // The one way out for every edit. offers() is also false when the owner has gone, so the
    // request below has an owner to go to.
    const ObjectData& d = data_of(e);
    if (!offers(d, AccessAction::SetText)) return;
    d.owner->request(request_for(d.address, AccessAction::SetText, std::move(text)));
}

// A null text clears the field, as an empty one does.
void set_text_contents(AtkEditableText* e, const gchar* text) {
    ask_text(e, text != nullptr ? text : "");
}

// There is no request for a partial edit, so the whole new text is put together from the current
// one and sent as a replacement.
void insert_text(AtkEditableText* e, const gchar* text, gint length, gint* position) {
    const std::string was = text_now(data_of(e));
    const glong count = character_count(was);
    const glong at = std::clamp(static_cast<glong>(*position), glong{0}, count);
    // The position counts characters while the string is cut by bytes: in "éa", position 1 is byte
    // 2. Cutting at the character count would split the "é".
    const std::size_t byte =
        static_cast<std::size_t>(g_utf8_offset_to_pointer(was.c_str(), at) - was.c_str());
    // Unlike the position, the length is in bytes; a negative one means that the text ends at its
    // terminator.
    const std::string added = length < 0 ? std::string(text) : std::string(text, length);
    ask_text(e, was.substr(0, byte) + added + was.substr(byte));
    *position = static_cast<gint>(at + character_count(added));
}

void delete_text(AtkEditableText* e, gint start, gint end) {
    const std::string was = text_now(data_of(e));
    gchar* before = characters(was, 0, start);
    // Keeps what lies before start and from end on: "abcd" with 1 and 3 leaves "ad". With an end
    // before start the tail begins at start, so nothing is removed or doubled.
    gchar* after = characters(was, std::max(start, end), -1);
    ask_text(e, std::string(before) + after);
    // Both pieces came from characters() and are owned here; ask_text() was given a string of its
    // own built from them.
    g_free(before);
    g_free(after);
}

}  // namespace

void editable_init(gpointer iface, gpointer) {
    auto* e = static_cast<AtkEditableTextIface*>(iface);
    e->set_text_contents = set_text_contents;
    e->insert_text = insert_text;
    e->delete_text = delete_text;
}

namespace {

// ---- AtkSelection: a table's rows or a list's items, one selected at most.

const AccessNode* selecting(gpointer object) {
    const ObjectData& d = data_of(object);
    return d.address.kind == Kind::Node || d.address.kind == Kind::Frame ? container_of(d)
                                                                         : nullptr;
}

// Here the index is the item's place in the container, not a place among the selected ones.
// Selecting is asked of the container's node, with the item named in the request; TRUE means only
// that it was asked.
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

// Here the index counts among the selected items, and with one at most only 0 can be valid. The
// caller gets a reference of its own to release.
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
    // With nothing selected the optional is empty and equals no index, so no separate test is
    // needed.
    return c != nullptr && i >= 0 && c->selected_item == static_cast<std::size_t>(i);
}

}  // namespace

// Clearing and selecting all share one refusal, so add_selection is the only slot here that can
// change the selection.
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

namespace {

// ---- AtkTable: rows are the table's children, cells the rows'; the column headers stand
// beside them.

const AccessNode* table_of(AtkTable* t) {
    return selecting(t);
}

// Whether the row and column name a cell of the table. The sign is tested before the casts, as a
// negative number cast to size_t would become a huge one. A null container is refused first, so
// callers can pass on what table_of() gave.
bool in_table(const AccessNode* c, gint row, gint column) {
    return c != nullptr && row >= 0 && column >= 0 &&
           static_cast<std::size_t>(row) < c->items->count() &&
           static_cast<std::size_t>(column) < c->columns.size();
}

AtkObject* table_ref_at(AtkTable* t, gint row, gint column) {
    const AccessNode* c = table_of(t);
    if (!in_table(c, row, column)) return nullptr;
    // A cell's address carries the table's identity with the row and column, as cells are no nodes
    // of the tree; cell_table() goes back by that same identity.
    return new_ref(object_at(data_of(t), {Kind::Cell, c->id, static_cast<std::size_t>(row),
                                          static_cast<std::size_t>(column)}));
}

// Indices of the deprecated flat form: a row's index is its place among the table's children.
gint table_index_at(AtkTable* t, gint row, gint column) {
    return in_table(table_of(t), row, column) ? row : -1;
}

// The inverse of table_index_at(), which gives every cell of a row the row's own number. The index
// is returned without a range check.
gint table_row_at_index(AtkTable*, gint index) {
    return index;
}

// An index names a whole row, so the column is always the first.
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
    // The second test lets the titles of a table without rows be read: in_table() asks for row 0,
    // which an empty table lacks.
    if (!in_table(c, 0, column) &&
        !(c != nullptr && column >= 0 && static_cast<std::size_t>(column) < c->columns.size())) {
        return nullptr;
    }
    // Points into the current tree's own string, so it is good only while that tree is kept.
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

// Gives an array of one row that the caller frees with g_free, or null and 0 when nothing is
// selected.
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

// Selection goes by whole rows, so a cell is selected when its row is, whatever the column.
gboolean table_selected(AtkTable* t, gint row, gint) {
    return table_row_selected(t, row);
}

gboolean table_column_selected(AtkTable*, gint) {
    return FALSE;
}

// Goes through the object's selection interface, so the same range and action checks apply; a
// row's number is its item's index there.
gboolean table_add_row_selection(AtkTable* t, gint row) {
    return add_selection(ATK_SELECTION(t), row);
}

}  // namespace

// Both extents are one_cell because no cell spans more than one row or column.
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

namespace {

// ---- AtkTableCell

gint cell_span(AtkTableCell*) {
    return 1;
}

GPtrArray* cell_column_headers(AtkTableCell* cell) {
    // The array releases its entries when it is freed, so each one put in must hold a reference of
    // its own.
    GPtrArray* headers = g_ptr_array_new_with_free_func(g_object_unref);
    const ObjectData& d = data_of(cell);
    if (exists(d)) {
        AtkObject* header = object_at(d, {Kind::ColumnHeader, d.address.id, 0, d.address.column});
        // object_at() only lends the header; without this added reference, freeing the array would
        // release one that is not the array's.
        if (header != nullptr) g_ptr_array_add(headers, g_object_ref(header));
    }
    return headers;
}

// Rows have no headers: the answer is an empty array rather than null, owned by the caller like
// the column headers' one.
GPtrArray* cell_row_headers(AtkTableCell*) {
    return g_ptr_array_new_with_free_func(g_object_unref);
}

// Row and column come straight from the cell's address. When the cell is no longer in the tree,
// both outputs are left untouched and FALSE is returned.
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
    // The spans are set whatever comes of this; the result tells only whether the position was.
    return cell_position(cell, row, column);
}

AtkObject* cell_table(AtkTableCell* cell) {
    const ObjectData& d = data_of(cell);
    // The address's identity is the table node's, so changing the kind to Node and dropping row
    // and column leads from the cell to its table. The caller owns the reference.
    return exists(d) ? new_ref(object_at(d, {Kind::Node, d.address.id, 0, 0})) : nullptr;
}

}  // namespace

// The header getters return arrays, and the table getter an object, that the caller must release.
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

}  // namespace tarvok::gui::atk::detail
