/*
 * Answers UI Automation's calls for one address in the window's tree. An Element keeps the address
 * and a shared link, and looks the address up in the owner's latest tree when called, so alive()
 * is asked before a node is used. Calls that act go through ask, which hands the owner a request;
 * calls that return an element go through at and hand_out. Methods lock the link's mutex and call
 * one another while holding it, so it has to be a recursive one.
 */
#include "access/uia_element_windows.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "access/access_lookup.hpp"
#include "system/long_path.hpp"

namespace tarvok::gui::uia {
namespace {

using Kind = AddressKind;

constexpr const wchar_t* FRAMEWORK = L"tarvok-scan";

HRESULT gone() {
    return ELEMENT_NOT_AVAILABLE;
}

// COM's true is VARIANT_TRUE, which is -1, so the bool cannot be stored as it is.
void put_bool(VARIANT* v, bool value) {
    v->vt = VT_BOOL;
    v->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

void put_int(VARIANT* v, int value) {
    v->vt = VT_I4;
    v->lVal = value;
}

void put_text(VARIANT* v, const std::wstring& text) {
    v->vt = VT_BSTR;
    v->bstrVal = SysAllocString(text.c_str());
}

// The elements given, as UI Automation takes lists of elements.
SAFEARRAY* element_array(std::vector<Element*> elements) {
    // at() yields null for an address that is not in the tree; such gaps are dropped. With nothing
    // left the result is an empty array, whereas null means that the allocation failed.
    elements.erase(std::remove(elements.begin(), elements.end(), nullptr), elements.end());
    SAFEARRAY* array = SafeArrayCreateVector(VT_UNKNOWN, 0, static_cast<ULONG>(elements.size()));
    if (array == nullptr) return nullptr;
    for (LONG i = 0; i < static_cast<LONG>(elements.size()); ++i) {
        // Element inherits IUnknown through several interfaces, so the cast names the one to go
        // through; a direct conversion would be ambiguous.
        IUnknown* element = static_cast<IRawElementProviderSimple*>(elements[i]);
        SafeArrayPutElement(array, &i, element);  // which takes its own reference
    }
    return array;
}

// A null element is a valid answer, reported as S_OK with a null pointer: there is no such
// neighbour or parent. Otherwise QueryInterface adds the reference that the caller must release.
template <class Interface>
HRESULT hand_out(Element* element, Interface** out) {
    *out = nullptr;
    if (element == nullptr) return S_OK;
    return element->QueryInterface(__uuidof(Interface), reinterpret_cast<void**>(out));
}

}  // namespace

// Headings, labels and cells read as TEXT; a heading is told apart by HEADING_LEVEL_PROPERTY, and
// a dialog from the frame by IS_DIALOG_PROPERTY.
int control_type(AccessRole role) {
    switch (role) {
        case AccessRole::Frame:
        case AccessRole::Dialog:
            return WINDOW;
        case AccessRole::Panel:
            return PANE;
        case AccessRole::Heading:
        case AccessRole::Label:
        case AccessRole::Cell:
            return TEXT;
        case AccessRole::Button:
            return BUTTON;
        case AccessRole::TextField:
            return EDIT;
        case AccessRole::Table:
            return TABLE;
        case AccessRole::List:
            return LIST;
        case AccessRole::ColumnHeader:
            return HEADER_ITEM;
        case AccessRole::Row:
            return DATA_ITEM;
        case AccessRole::ListItem:
            return LIST_ITEM;
    }
    return PANE;
}

Element::Element(std::shared_ptr<Link> link, const AccessAddress& address)
    : link_(std::move(link)), address_(address) {}

// Callers ask with the link's mutex held and keep it while they use the tree, since the answer
// counts for that tree alone.
bool Element::alive() const {
    return owner() != nullptr && exists(owner()->tree(), address_);
}

bool Element::offers(AccessAction action) const {
    // Tests the owner itself because Invoke and get_IsReadOnly ask without calling alive() first.
    if (owner() == nullptr) return false;
    const auto all = actions_of(owner()->tree(), address_);
    return std::find(all.begin(), all.end(), action) != all.end();
}

// The node if it holds items, else null. For an item or cell, node_at gives the container around
// it, so a result does not prove that this element is itself the container.
const AccessNode* Element::container() const {
    if (!alive()) return nullptr;
    const AccessNode* node = node_at(owner()->tree(), address_);
    return node != nullptr && node->items ? node : nullptr;
}

// The pointer is borrowed: hand_out and element_array add the reference that a client receives. An
// address that is not in the tree gives null, so callers need not test for it.
Element* Element::at(const AccessAddress& address) const {
    return owner() != nullptr && exists(owner()->tree(), address) ? owner()->element(address)
                                                                  : nullptr;
}

// The order decides the error: an element that is gone says so, one that is there but does not
// offer the action answers not enabled. S_OK means that the request was handed over, not carried
// out.
HRESULT Element::ask(AccessAction action, std::string text) {
    const std::lock_guard lock(link_->mutex);
    if (!alive()) return gone();
    if (!offers(action)) return ELEMENT_NOT_ENABLED;
    owner()->request(request_for(address_, action, std::move(text)));
    return S_OK;
}

// QueryInterface and GetPatternProvider both decide by this, so that a pattern announced by the
// one is granted by the other.
bool Element::has_pattern(PATTERNID pattern) const {
    if (!alive()) return false;
    const AccessRole role = role_of(owner()->tree(), address_);
    // The kind is tested as well, because container() also finds a node for the items and cells
    // inside it.
    const bool holder = address_.kind == Kind::Node && container() != nullptr;
    switch (pattern) {
        case UIA_InvokePatternId:
            return offers(AccessAction::Click) || offers(AccessAction::Enter);
        case UIA_ValuePatternId:
            return role == AccessRole::TextField;
        case UIA_SelectionPatternId:
            return holder;
        case UIA_SelectionItemPatternId:
            return address_.kind == Kind::Item;
        case UIA_GridPatternId:
        case UIA_TablePatternId:
            return holder && role == AccessRole::Table;
        case UIA_GridItemPatternId:
        case UIA_TableItemPatternId:
            return address_.kind == Kind::Cell;
        default:
            return false;
    }
}

// The class implements more interfaces than one element should admit to, so kind and patterns are
// tested besides the id. Each interface has its own place within the object, hence a cast per
// branch. IUnknown is given through IRawElementProviderSimple, because COM tells objects apart by
// that one pointer.
HRESULT Element::QueryInterface(REFIID riid, void** out) {
    const std::lock_guard lock(link_->mutex);
    *out = nullptr;
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IRawElementProviderSimple)) {
        *out = static_cast<IRawElementProviderSimple*>(this);
    } else if (riid == __uuidof(IRawElementProviderFragment)) {
        *out = static_cast<IRawElementProviderFragment*>(this);
    } else if (riid == __uuidof(IRawElementProviderFragmentRoot) && address_.kind == Kind::Frame) {
        *out = static_cast<IRawElementProviderFragmentRoot*>(this);
    } else if (riid == __uuidof(IInvokeProvider) && has_pattern(UIA_InvokePatternId)) {
        *out = static_cast<IInvokeProvider*>(this);
    } else if (riid == __uuidof(IValueProvider) && has_pattern(UIA_ValuePatternId)) {
        *out = static_cast<IValueProvider*>(this);
    } else if (riid == __uuidof(ISelectionProvider) && has_pattern(UIA_SelectionPatternId)) {
        *out = static_cast<ISelectionProvider*>(this);
    } else if (riid == __uuidof(ISelectionItemProvider) &&
               has_pattern(UIA_SelectionItemPatternId)) {
        *out = static_cast<ISelectionItemProvider*>(this);
    } else if (riid == __uuidof(IGridProvider) && has_pattern(UIA_GridPatternId)) {
        *out = static_cast<IGridProvider*>(this);
    } else if (riid == __uuidof(ITableProvider) && has_pattern(UIA_TablePatternId)) {
        *out = static_cast<ITableProvider*>(this);
    } else if (riid == __uuidof(IGridItemProvider) && has_pattern(UIA_GridItemPatternId)) {
        *out = static_cast<IGridItemProvider*>(this);
    } else if (riid == __uuidof(ITableItemProvider) && has_pattern(UIA_TableItemPatternId)) {
        *out = static_cast<ITableItemProvider*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG Element::AddRef() {
    return references_.fetch_add(1) + 1;
}

// Takes no lock: the element may hold the last share of the link, and a guard would then unlock a
// mutex that the delete has destroyed. The atomic count lets a single caller see 0.
ULONG Element::Release() {
    const ULONG left = references_.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
}

// As COM threading is not asked for, UI Automation may call on threads other than the window's,
// which is why the methods lock.
HRESULT Element::get_ProviderOptions(ProviderOptions* options) {
    const std::lock_guard lock(link_->mutex);
    *options = static_cast<ProviderOptions>(ProviderOptions_ServerSideProvider);
    return S_OK;
}

HRESULT Element::GetPatternProvider(PATTERNID pattern, IUnknown** out) {
    const std::lock_guard lock(link_->mutex);
    *out = nullptr;
    if (!alive()) return gone();
    // The caller gets IUnknown and asks it for the pattern's interface, where QueryInterface tests
    // has_pattern again. A pattern that is not offered gives S_OK with null, not an error.
    if (has_pattern(pattern)) {
        *out = static_cast<IRawElementProviderSimple*>(this);
        AddRef();
    }
    return S_OK;
}

HRESULT Element::GetPropertyValue(PROPERTYID property, VARIANT* out) {
    const std::lock_guard lock(link_->mutex);
    // An empty VARIANT with S_OK means that the property is not supplied; the cases below leave it
    // so where the property does not fit the element.
    out->vt = VT_EMPTY;
    if (!alive()) return gone();
    const AccessTree& tree = owner()->tree();
    const AccessRole role = role_of(tree, address_);
    const AccessStates states = states_of(tree, address_);
    // Left null for items and cells, whose node would be their container's.
    const AccessNode* node = address_.kind == Kind::Node ? node_at(tree, address_) : nullptr;
    switch (property) {
        case UIA_ControlTypePropertyId:
            put_int(out, control_type(role));
            break;
        case UIA_NamePropertyId:
            put_text(out, to_wide(name_of(tree, address_)));
            break;
        case UIA_AutomationIdPropertyId: {
            wchar_t id[64];
            // Kind 2, id 0x1f, item 3 and column 1 give 2-000000000000001f-3-1. With a one-digit
            // kind the text has at most 60 characters, which fits.
            swprintf(id, 64, L"%d-%016llx-%zu-%zu", static_cast<int>(address_.kind),
                     static_cast<unsigned long long>(address_.id), address_.item, address_.column);
            put_text(out, id);
            break;
        }
        case UIA_FrameworkIdPropertyId:
            put_text(out, FRAMEWORK);
            break;
        case UIA_IsEnabledPropertyId:
            put_bool(out, (states & access_state::ENABLED) != 0);
            break;
        case UIA_HasKeyboardFocusPropertyId:
            put_bool(out, (states & access_state::FOCUSED) != 0);
            break;
        case UIA_IsKeyboardFocusablePropertyId:
            put_bool(out, (states & access_state::FOCUSABLE) != 0);
            break;
        case UIA_IsOffscreenPropertyId:
            put_bool(out, (states & access_state::SHOWING) == 0);
            break;
        case UIA_IsControlElementPropertyId:
        case UIA_IsContentElementPropertyId:
            put_bool(out, true);
            break;
        case UIA_LiveSettingPropertyId:
            if ((states & access_state::LIVE) != 0) put_int(out, LIVE_POLITE);
            break;
        case HEADING_LEVEL_PROPERTY:
            if (node != nullptr && node->role == AccessRole::Heading) {
                put_int(out, HEADING_LEVEL_NONE + node->level);
            }
            break;
        case IS_DIALOG_PROPERTY:
            put_bool(out, role == AccessRole::Dialog);
            break;
        case UIA_ValueValuePropertyId:
            if (role == AccessRole::TextField) put_text(out, to_wide(text_of(tree, address_)));
            break;
        case UIA_ValueIsReadOnlyPropertyId:
            // Derived from the actions as in get_IsReadOnly, so the property and the pattern
            // agree: a field that does not offer SetText is read-only.
            if (role == AccessRole::TextField) put_bool(out, !offers(AccessAction::SetText));
            break;
        case UIA_SelectionItemIsSelectedPropertyId:
            if (address_.kind == Kind::Item) {
                put_bool(out, (states & access_state::SELECTED) != 0);
            }
            break;
        default:
            break;
    }
    return S_OK;
}

HRESULT Element::get_HostRawElementProvider(IRawElementProviderSimple** out) {
    *out = nullptr;
    // The window's own provider: made by UI Automation, and outside the lock.
    if (address_.kind != Kind::Frame) return S_OK;
    return link_->host_provider(link_->window, out);
}

// Goes one step from here through the tree. A step that leads nowhere is not an error: to stays
// null and hand_out returns S_OK.
HRESULT Element::Navigate(NavigateDirection direction, IRawElementProviderFragment** out) {
    const std::lock_guard lock(link_->mutex);
    *out = nullptr;
    if (!alive()) return gone();
    const AccessTree& tree = owner()->tree();
    Element* to = nullptr;
    switch (direction) {
        case NavigateDirection_Parent: {
            // The frame's parent is the window's, which its host provides.
            const auto parent = parent_of(tree, address_);
            if (parent && parent->kind != Kind::Application) to = at(*parent);
            break;
        }
        case NavigateDirection_FirstChild:
        case NavigateDirection_LastChild: {
            const std::size_t count = child_count(tree, address_);
            // Without children, count - 1 would wrap round to a huge index.
            if (count == 0) break;
            const std::size_t i = direction == NavigateDirection_FirstChild ? 0 : count - 1;
            to = at(child_at(tree, address_, i));
            break;
        }
        case NavigateDirection_NextSibling:
        case NavigateDirection_PreviousSibling: {
            const auto parent = parent_of(tree, address_);
            const auto index = index_in_parent(tree, address_);
            if (!parent || !index || parent->kind == Kind::Application) break;
            const bool next = direction == NavigateDirection_NextSibling;
            // Must come before the subtraction, which is unsigned and would wrap round at 0. At
            // the other end, index 4 of 5 children gives sibling 5, which the test below refuses.
            if (!next && *index == 0) break;
            const std::size_t sibling = next ? *index + 1 : *index - 1;
            if (sibling >= child_count(tree, *parent)) break;
            to = at(child_at(tree, *parent, sibling));
            break;
        }
    }
    return hand_out(to, out);
}

HRESULT Element::GetRuntimeId(SAFEARRAY** out) {
    const std::lock_guard lock(link_->mutex);
    *out = nullptr;
    if (!alive()) return gone();
    if (address_.kind == Kind::Frame) return S_OK;  // the window's, from its host
    // A runtime id is made of ints, so the 64-bit id goes in as two halves: 0x0000000500000007
    // becomes 5 and 7. Kind, item and column are needed because a table shares its id with its
    // cells and column headers.
    const int parts[] = {APPEND_RUNTIME_ID,
                         static_cast<int>(address_.kind),
                         static_cast<int>(address_.id >> 32),
                         static_cast<int>(address_.id & 0xFFFFFFFFu),
                         static_cast<int>(address_.item),
                         static_cast<int>(address_.column)};
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, std::size(parts));
    if (array == nullptr) return E_OUTOFMEMORY;
    for (LONG i = 0; i < static_cast<LONG>(std::size(parts)); ++i) {
        int part = parts[i];
        SafeArrayPutElement(array, &i, &part);
    }
    *out = array;
    return S_OK;
}

// With the window at 100, 1.5 units per point and an element from 10 to 50, the left edge is 115
// and the width 60. An element without bounds answers an empty rectangle.
HRESULT Element::get_BoundingRectangle(UiaRect* out) {
    const std::lock_guard lock(link_->mutex);
    *out = UiaRect{0, 0, 0, 0};
    if (!alive()) return gone();
    const auto r = bounds_of(owner()->tree(), address_);
    if (!r) return S_OK;
    const AccessPlacement& p = owner()->tree().placement;
    const double k = p.units_per_point;
    *out = UiaRect{p.x + r->min_x * k, p.y + r->min_y * k, (r->max_x - r->min_x) * k,
                   (r->max_y - r->min_y) * k};
    return S_OK;
}

HRESULT Element::GetEmbeddedFragmentRoots(SAFEARRAY** out) {
    const std::lock_guard lock(link_->mutex);
    *out = nullptr;
    return S_OK;
}

HRESULT Element::SetFocus() {
    const std::lock_guard lock(link_->mutex);
    return ask(AccessAction::Focus);
}

HRESULT Element::get_FragmentRoot(IRawElementProviderFragmentRoot** out) {
    const std::lock_guard lock(link_->mutex);
    *out = nullptr;
    // Tests the owner and not alive(), so an element that has left the tree can still lead to the
    // frame.
    if (owner() == nullptr) return gone();
    return hand_out(at({Kind::Frame, owner()->tree().frame().id, 0, 0}), out);
}

HRESULT Element::ElementProviderFromPoint(double x, double y, IRawElementProviderFragment** out) {
    const std::lock_guard lock(link_->mutex);
    *out = nullptr;
    if (!alive()) return gone();
    const AccessTree& tree = owner()->tree();
    const AccessPlacement& p = tree.placement;
    // The reverse of get_BoundingRectangle: 115 on the screen is (115 - 100) / 1.5 = 10 points.
    const auto px = static_cast<float>((x - p.x) / p.units_per_point);
    const auto py = static_cast<float>((y - p.y) / p.units_per_point);
    const auto found = address_at(tree, 0, px, py);
    return hand_out(found ? at(*found) : nullptr, out);
}

HRESULT Element::GetFocus(IRawElementProviderFragment** out) {
    const std::lock_guard lock(link_->mutex);
    *out = nullptr;
    if (!alive()) return gone();
    const AccessTree& tree = owner()->tree();
    const auto focused = tree.focused();
    if (!focused) return S_OK;
    // A table with the focus has it on its selected row, as a list's is on its selected item.
    const AccessNode& node = tree.node(*focused);
    const auto item = selected_item(tree, node);
    return hand_out(at(item ? *item : address_of(tree, *focused)), out);
}

// Enter is preferred where both actions are offered. With neither, Click is passed on and ask
// turns it into the fitting error.
HRESULT Element::Invoke() {
    const std::lock_guard lock(link_->mutex);
    return ask(offers(AccessAction::Enter) ? AccessAction::Enter : AccessAction::Click);
}

HRESULT Element::SetValue(LPCWSTR value) {
    const std::lock_guard lock(link_->mutex);
    return ask(AccessAction::SetText, from_wide(value != nullptr ? value : L""));
}

HRESULT Element::get_Value(BSTR* value) {
    const std::lock_guard lock(link_->mutex);
    *value = nullptr;
    if (!alive()) return gone();
    *value = SysAllocString(to_wide(text_of(owner()->tree(), address_)).c_str());
    return S_OK;
}

HRESULT Element::get_IsReadOnly(BOOL* read_only) {
    const std::lock_guard lock(link_->mutex);
    *read_only = offers(AccessAction::SetText) ? FALSE : TRUE;
    return alive() ? S_OK : gone();
}

HRESULT Element::GetSelection(SAFEARRAY** selection) {
    const std::lock_guard lock(link_->mutex);
    *selection = nullptr;
    const AccessNode* c = container();
    if (c == nullptr) return gone();
    std::vector<Element*> selected;
    // At most one entry is selected, so the array has one element or none.
    if (const auto item = selected_item(owner()->tree(), *c)) selected.push_back(at(*item));
    *selection = element_array(selected);
    return S_OK;
}

HRESULT Element::get_CanSelectMultiple(BOOL* can) {
    const std::lock_guard lock(link_->mutex);
    *can = FALSE;
    return S_OK;
}

HRESULT Element::get_IsSelectionRequired(BOOL* required) {
    const std::lock_guard lock(link_->mutex);
    *required = FALSE;
    return S_OK;
}

HRESULT Element::Select() {
    const std::lock_guard lock(link_->mutex);
    return ask(AccessAction::Select);
}

// One entry at most is selected: adding to an empty selection selects, the rest cannot be done.
HRESULT Element::AddToSelection() {
    const std::lock_guard lock(link_->mutex);
    // For an item this is its container, whose selected_item is compared with the item's own
    // position. With item 3 selected, adding item 3 asks for it again and adding item 5 is
    // refused.
    const AccessNode* c = alive() ? node_at(owner()->tree(), address_) : nullptr;
    if (c == nullptr) return gone();
    if (selected_item(owner()->tree(), *c) && c->selected_item != address_.item) {
        return INVALID_OPERATION;
    }
    return ask(AccessAction::Select);
}

HRESULT Element::RemoveFromSelection() {
    const std::lock_guard lock(link_->mutex);
    return INVALID_OPERATION;
}

HRESULT Element::get_IsSelected(BOOL* selected) {
    const std::lock_guard lock(link_->mutex);
    *selected = FALSE;
    if (!alive()) return gone();
    *selected = (states_of(owner()->tree(), address_) & access_state::SELECTED) != 0 ? TRUE : FALSE;
    return S_OK;
}

HRESULT Element::get_SelectionContainer(IRawElementProviderSimple** out) {
    const std::lock_guard lock(link_->mutex);
    *out = nullptr;
    if (!alive()) return gone();
    // An item carries its container's id, so changing the kind and clearing the positions gives
    // the container's address.
    return hand_out(at({Kind::Node, address_.id, 0, 0}), out);
}

HRESULT Element::GetItem(int row, int column, IRawElementProviderSimple** out) {
    const std::lock_guard lock(link_->mutex);
    *out = nullptr;
    const AccessNode* c = container();
    if (c == nullptr) return gone();
    // The signs are tested before the casts, which would turn -1 into a huge number. With 3 rows
    // and 2 columns, row 2 with column 1 is the last cell and row 3 is refused.
    if (row < 0 || column < 0 || static_cast<std::size_t>(row) >= c->items->count() ||
        static_cast<std::size_t>(column) >= c->columns.size()) {
        return E_INVALIDARG;
    }
    return hand_out(
        at({Kind::Cell, c->id, static_cast<std::size_t>(row), static_cast<std::size_t>(column)}),
        out);
}

HRESULT Element::get_RowCount(int* count) {
    const std::lock_guard lock(link_->mutex);
    const AccessNode* c = container();
    *count = c != nullptr ? static_cast<int>(c->items->count()) : 0;
    return c != nullptr ? S_OK : gone();
}

HRESULT Element::get_ColumnCount(int* count) {
    const std::lock_guard lock(link_->mutex);
    const AccessNode* c = container();
    *count = c != nullptr ? static_cast<int>(c->columns.size()) : 0;
    return c != nullptr ? S_OK : gone();
}

HRESULT Element::GetRowHeaders(SAFEARRAY** headers) {
    const std::lock_guard lock(link_->mutex);
    *headers = nullptr;
    return S_OK;
}

HRESULT Element::GetColumnHeaders(SAFEARRAY** headers) {
    const std::lock_guard lock(link_->mutex);
    *headers = nullptr;
    const AccessNode* c = container();
    if (c == nullptr) return gone();
    std::vector<Element*> all;
    // Headers follow the order of the columns, so position i here is column i of a cell. A header
    // has no row, hence the 0.
    for (std::size_t i = 0; i < c->columns.size(); ++i) {
        all.push_back(at({Kind::ColumnHeader, c->id, 0, i}));
    }
    *headers = element_array(all);
    return S_OK;
}

HRESULT Element::get_RowOrColumnMajor(enum RowOrColumnMajor* major) {
    const std::lock_guard lock(link_->mutex);
    *major = RowOrColumnMajor_RowMajor;
    return S_OK;
}

// The row comes from the address and needs no tree. It is written even for a cell that is gone,
// when the result code says that it no longer counts; get_Column does the same.
HRESULT Element::get_Row(int* row) {
    const std::lock_guard lock(link_->mutex);
    *row = static_cast<int>(address_.item);
    return alive() ? S_OK : gone();
}

HRESULT Element::get_Column(int* column) {
    const std::lock_guard lock(link_->mutex);
    *column = static_cast<int>(address_.column);
    return alive() ? S_OK : gone();
}

HRESULT Element::get_RowSpan(int* span) {
    const std::lock_guard lock(link_->mutex);
    *span = 1;
    return S_OK;
}

HRESULT Element::get_ColumnSpan(int* span) {
    const std::lock_guard lock(link_->mutex);
    *span = 1;
    return S_OK;
}

HRESULT Element::get_ContainingGrid(IRawElementProviderSimple** out) {
    const std::lock_guard lock(link_->mutex);
    *out = nullptr;
    if (!alive()) return gone();
    return hand_out(at({Kind::Node, address_.id, 0, 0}), out);
}

HRESULT Element::GetRowHeaderItems(SAFEARRAY** headers) {
    const std::lock_guard lock(link_->mutex);
    *headers = nullptr;
    return S_OK;
}

HRESULT Element::GetColumnHeaderItems(SAFEARRAY** headers) {
    const std::lock_guard lock(link_->mutex);
    *headers = nullptr;
    // The cell's column is enough to address its header. If at() does not find one, element_array
    // leaves it out and the array is empty.
    if (!alive()) return gone();
    *headers = element_array({at({Kind::ColumnHeader, address_.id, 0, address_.column})});
    return S_OK;
}

}  // namespace tarvok::gui::uia
