// The UI Automation elements, called as UI Automation calls them, in this process: wine's own
// client reaches names, control types, states and the tree's shape across processes
// (tests/wine/access_test.sh), but none of the control patterns, which these tests call.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "access/access_lookup.hpp"
#include "access/access_recorder.hpp"
#include "access/uia_element_windows.hpp"

namespace {

using namespace tarvok::gui;
using uia::Element;

// Three fixed rows, two directories and then a file, with no bounds checks: an item or column of 3
// or more would read past the cells. The expected names, sizes and positions in the tests come
// from here.
struct Rows final : AccessItems {
    [[nodiscard]] std::size_t count() const override { return 3; }
    [[nodiscard]] std::string text(std::size_t item, std::size_t column) const override {
        static const char* const cells[3][3] = {{"photos", "4.88 KB", "Directory"},
                                                {"docs", "3.91 KB", "Directory"},
                                                {"notes.txt", "2.93 KB", "File"}};
        return cells[item][column];
    }
    // Has to agree with the Type column of the cells: rows 0 and 1 are directories, and only such
    // rows are expected to offer Invoke.
    [[nodiscard]] bool enterable(std::size_t item) const override { return item < 2; }
    // The column is ignored, so a cell has the rectangle of its whole row. Rows are 20 high and
    // start at 100, so item 2 spans 140 to 160, still inside the table's bounds set in Owner.
    [[nodiscard]] std::optional<AccessRect> bounds(std::size_t item, std::size_t) const override {
        const auto top = static_cast<float>(100 + 20 * item);
        return AccessRect{10, top, 300, top + 20};
    }
    [[nodiscard]] std::pair<std::size_t, std::size_t> shown() const override { return {0, 3}; }
    [[nodiscard]] const void* identity() const override { return this; }
};

// The bridge's part, as far as the elements see it: the tree, its elements, the requests.
struct Owner final : uia::Owner {
    // Handed to each element made here. Its owner pointer is the way back to this object and
    // becomes null when this object goes, so an element a client still holds can tell.
    std::shared_ptr<uia::Link> link = std::make_shared<uia::Link>();
    AccessTree latest;
    std::vector<Element*> made;
    // Holds one reference to each element, given up in the destructor. There is one element per
    // address, which lets a test compare elements by pointer.
    std::vector<std::pair<AccessAddress, Element*>> elements;
    std::vector<AccessRequest> requests;
    AccessId start = 0;
    AccessId field = 0;
    AccessId table = 0;

    // Builds one frame: a panel holding the text field and the button, then the table. What is
    // added between open and close becomes a child of the panel; the table comes after close and
    // so is the panel's sibling. The navigation test walks exactly this shape.
    Owner() {
        link->owner = this;
        AccessRecorder r;
        r.begin("tarvok-scan", {0, 0, 1000, 700}, {});
        AccessNode bar;
        bar.role = AccessRole::Panel;
        bar.bounds = {0, 0, 1000, 72};
        r.open(bar, "top_bar");
        AccessNode path;
        path.role = AccessRole::TextField;
        path.name = "Path:";
        path.text = "C:\\data";
        path.states = access_state::ENABLED | access_state::FOCUSABLE | access_state::EDITABLE;
        path.actions = action_bit(AccessAction::SetText);
        field = r.add(path, "Path:");
        AccessNode button;
        button.role = AccessRole::Button;
        button.name = "Start Scan";
        button.states = access_state::ENABLED | access_state::FOCUSABLE;
        button.actions = action_bit(AccessAction::Click);
        start = r.add(button, "Start Scan");
        r.close();
        AccessNode rows;
        rows.role = AccessRole::Table;
        rows.name = "Tree View";
        rows.items = std::make_shared<Rows>();
        rows.columns = {"Name", "Size", "Type"};
        // Together with the table's FOCUSED state below, this puts the keyboard focus on row 0,
        // "photos", and not on the table itself.
        rows.selected_item = 0;
        rows.bounds = {0, 80, 400, 200};
        rows.states = access_state::ENABLED | access_state::FOCUSABLE | access_state::FOCUSED;
        rows.actions = action_bit(AccessAction::Select) | action_bit(AccessAction::Enter);
        table = r.add(rows, "Tree View");
        latest = r.finish();
    }
    // The link is cut before the references are dropped, so an element that outlives this object
    // through a reference of its own finds a null owner and not a dangling one.
    ~Owner() override {
        link->owner = nullptr;
        for (auto& [address, element] : elements) element->Release();
    }
    [[nodiscard]] const AccessTree& tree() const override { return latest; }
    // Returns the cached element for the address or makes it on first use. The pointer is
    // borrowed: no reference is added for the caller, so whoever keeps it beyond this object's
    // life must call AddRef.
    Element* element(const AccessAddress& address) override {
        for (auto& [a, e] : elements) {
            if (a == address) return e;
        }
        elements.emplace_back(address, new Element(link, address));
        return elements.back().second;
    }
    // Only records. Nothing is carried out, so the tree stays as built after a SetText or Select,
    // and a test checks the requests in the order they came.
    void request(AccessRequest r) override { requests.push_back(std::move(r)); }

    Element* frame() { return element({AddressKind::Frame, latest.frame().id, 0, 0}); }
    Element* node(AccessId id) { return element({AddressKind::Node, id, 0, 0}); }
};

// Gives an empty string when the property is not a string. The text is copied before VariantClear
// frees the BSTR it came from.
std::wstring name_of(IRawElementProviderSimple* e) {
    VARIANT v;
    VariantInit(&v);
    e->GetPropertyValue(UIA_NamePropertyId, &v);
    std::wstring name = v.vt == VT_BSTR ? v.bstrVal : L"";
    VariantClear(&v);
    return name;
}

// A boolean becomes 1 or 0 because VARIANT_TRUE is itself -1, which here means that the property
// held neither an integer nor a boolean.
int int_property(IRawElementProviderSimple* e, PROPERTYID id) {
    VARIANT v;
    VariantInit(&v);
    e->GetPropertyValue(id, &v);
    return v.vt == VT_I4 ? v.lVal : v.vt == VT_BOOL ? (v.boolVal ? 1 : 0) : -1;
}

// Null means the element does not offer the pattern, whether the call fails or succeeds with a
// null provider. Otherwise the caller owns the returned reference and must release it.
template <class Pattern>
Pattern* pattern(IRawElementProviderSimple* e, PATTERNID id) {
    IUnknown* unknown = nullptr;
    if (FAILED(e->GetPatternProvider(id, &unknown)) || unknown == nullptr) return nullptr;
    Pattern* p = nullptr;
    unknown->QueryInterface(__uuidof(Pattern), reinterpret_cast<void**>(&p));
    unknown->Release();
    return p;
}

// Navigation lives on the fragment interface, so this goes there and back to the simple interface
// that the property helpers take. Returns null at the edge of the tree; otherwise the caller
// releases the result. The element passed in must not be null.
IRawElementProviderSimple* navigate(IRawElementProviderSimple* e, NavigateDirection direction) {
    IRawElementProviderFragment* fragment = nullptr;
    e->QueryInterface(__uuidof(IRawElementProviderFragment), reinterpret_cast<void**>(&fragment));
    IRawElementProviderFragment* to = nullptr;
    fragment->Navigate(direction, &to);
    fragment->Release();
    if (to == nullptr) return nullptr;
    IRawElementProviderSimple* simple = nullptr;
    to->QueryInterface(__uuidof(IRawElementProviderSimple), reinterpret_cast<void**>(&simple));
    to->Release();
    return simple;
}

TEST(UiaElement, ShowsTheTreeWithItsControlTypesAndNames) {
    Owner owner;
    IRawElementProviderSimple* frame = owner.frame();
    EXPECT_EQ(name_of(frame), L"tarvok-scan");
    EXPECT_EQ(int_property(frame, UIA_ControlTypePropertyId), uia::WINDOW);
    IRawElementProviderSimple* bar = navigate(frame, NavigateDirection_FirstChild);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(int_property(bar, UIA_ControlTypePropertyId), uia::PANE);
    IRawElementProviderSimple* field = navigate(bar, NavigateDirection_FirstChild);
    EXPECT_EQ(name_of(field), L"Path:");
    EXPECT_EQ(int_property(field, UIA_ControlTypePropertyId), uia::EDIT);
    IRawElementProviderSimple* start = navigate(field, NavigateDirection_NextSibling);
    EXPECT_EQ(name_of(start), L"Start Scan");
    EXPECT_EQ(int_property(start, UIA_ControlTypePropertyId), uia::BUTTON);
    EXPECT_EQ(int_property(start, UIA_IsEnabledPropertyId), 1);
    // The button is the last child of the panel. The table that follows in the frame is a sibling
    // of the panel, so it must not turn up here.
    EXPECT_EQ(navigate(start, NavigateDirection_NextSibling), nullptr);
    IRawElementProviderSimple* up = navigate(start, NavigateDirection_Parent);
    EXPECT_EQ(up, bar);
    IRawElementProviderSimple* table = navigate(bar, NavigateDirection_NextSibling);
    EXPECT_EQ(int_property(table, UIA_ControlTypePropertyId), uia::TABLE);
    IRawElementProviderSimple* row = navigate(table, NavigateDirection_LastChild);
    EXPECT_EQ(name_of(row), L"notes.txt");
    EXPECT_EQ(int_property(row, UIA_ControlTypePropertyId), uia::DATA_ITEM);
    IRawElementProviderSimple* cell = navigate(row, NavigateDirection_FirstChild);
    IRawElementProviderSimple* size = navigate(cell, NavigateDirection_NextSibling);
    EXPECT_EQ(name_of(size), L"2.93 KB");
    // Each of these came from navigate with a reference of its own. The frame is left out because
    // it is borrowed from the owner.
    for (IRawElementProviderSimple* e : {bar, field, start, up, table, row, cell, size}) {
        e->Release();
    }
}

TEST(UiaElement, PatternsAskWhatAClickOrTypingWould) {
    Owner owner;
    IRawElementProviderSimple* start = owner.node(owner.start);
    auto* invoke = pattern<IInvokeProvider>(start, UIA_InvokePatternId);
    ASSERT_NE(invoke, nullptr);
    EXPECT_EQ(invoke->Invoke(), S_OK);
    invoke->Release();
    EXPECT_EQ(pattern<IValueProvider>(start, UIA_ValuePatternId), nullptr);

    auto* value = pattern<IValueProvider>(owner.node(owner.field), UIA_ValuePatternId);
    ASSERT_NE(value, nullptr);
    BSTR text = nullptr;
    value->get_Value(&text);
    EXPECT_STREQ(text, L"C:\\data");
    SysFreeString(text);
    EXPECT_EQ(value->SetValue(L"D:\\\u5199\u771f"), S_OK);
    value->Release();

    // A directory's row enters through Invoke and selects through SelectionItem; a file's row
    // only selects.
    Element* docs = owner.element({AddressKind::Item, owner.table, 1, 0});
    auto* enter = pattern<IInvokeProvider>(docs, UIA_InvokePatternId);
    ASSERT_NE(enter, nullptr);
    enter->Invoke();
    enter->Release();
    Element* notes = owner.element({AddressKind::Item, owner.table, 2, 0});
    EXPECT_EQ(pattern<IInvokeProvider>(notes, UIA_InvokePatternId), nullptr);
    auto* item = pattern<ISelectionItemProvider>(notes, UIA_SelectionItemPatternId);
    ASSERT_NE(item, nullptr);
    // Starts as TRUE so that the check below passes only if the call really writes FALSE. The
    // selected row is 0, and this one is 2.
    BOOL selected = TRUE;
    item->get_IsSelected(&selected);
    EXPECT_FALSE(selected);
    item->Select();
    item->Release();

    // Stops the test here if the count is off, since the lines below index the vector. Only
    // Invoke, SetValue, Invoke and Select leave a request; looking up a pattern or reading a value
    // leaves none.
    ASSERT_EQ(owner.requests.size(), 4u);
    EXPECT_EQ(owner.requests[0].target, owner.start);
    EXPECT_EQ(owner.requests[0].action, AccessAction::Click);
    EXPECT_EQ(owner.requests[1].action, AccessAction::SetText);
    // The UTF-16 text given to SetValue arrives as UTF-8: U+5199 becomes E5 86 99 and U+771F
    // becomes E7 9C 9F.
    EXPECT_EQ(owner.requests[1].text, "D:\\\xE5\x86\x99\xE7\x9C\x9F");
    EXPECT_EQ(owner.requests[2].action, AccessAction::Enter);
    EXPECT_EQ(owner.requests[2].item, 1u);
    EXPECT_EQ(owner.requests[3].action, AccessAction::Select);
    EXPECT_EQ(owner.requests[3].item, 2u);
}

TEST(UiaElement, TheTableIsAGridWithHeadersAndItsFocusIsOnTheSelectedRow) {
    Owner owner;
    IRawElementProviderSimple* table = owner.node(owner.table);
    auto* grid = pattern<IGridProvider>(table, UIA_GridPatternId);
    ASSERT_NE(grid, nullptr);
    int rows = 0;
    int columns = 0;
    grid->get_RowCount(&rows);
    grid->get_ColumnCount(&columns);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(columns, 3);
    IRawElementProviderSimple* cell = nullptr;
    // Row and column count from 0, so this is the Type cell of "docs".
    grid->GetItem(1, 2, &cell);
    EXPECT_EQ(name_of(cell), L"Directory");
    cell->Release();
    grid->Release();
    auto* headers = pattern<ITableProvider>(table, UIA_TablePatternId);
    ASSERT_NE(headers, nullptr);
    SAFEARRAY* all = nullptr;
    headers->GetColumnHeaders(&all);
    ASSERT_NE(all, nullptr);
    LONG last = -1;
    SafeArrayGetUBound(all, 1, &last);
    // The upper bound is the last valid index, not a count: 2 means three headers.
    EXPECT_EQ(last, 2);
    LONG at = 1;
    IUnknown* second = nullptr;
    // Reading an interface out of a SAFEARRAY adds a reference, so this one is released separately
    // from the array, which drops its own when destroyed.
    SafeArrayGetElement(all, &at, &second);
    IRawElementProviderSimple* header = nullptr;
    second->QueryInterface(__uuidof(IRawElementProviderSimple), reinterpret_cast<void**>(&header));
    EXPECT_EQ(name_of(header), L"Size");
    header->Release();
    second->Release();
    SafeArrayDestroy(all);
    headers->Release();

    IRawElementProviderFragmentRoot* root = nullptr;
    owner.frame()->QueryInterface(__uuidof(IRawElementProviderFragmentRoot),
                                  reinterpret_cast<void**>(&root));
    ASSERT_NE(root, nullptr);
    IRawElementProviderFragment* focused = nullptr;
    root->GetFocus(&focused);
    ASSERT_NE(focused, nullptr);
    IRawElementProviderSimple* focused_simple = nullptr;
    focused->QueryInterface(__uuidof(IRawElementProviderSimple),
                            reinterpret_cast<void**>(&focused_simple));
    EXPECT_EQ(name_of(focused_simple), L"photos");
    // The row under a point of the window, in the system's units.
    IRawElementProviderFragment* hit = nullptr;
    // Row 1 spans 10 to 300 across and 100 + 20 * 1 = 120 to 140 down, so this point falls on
    // "docs", not on the selected row.
    root->ElementProviderFromPoint(50.0, 125.0, &hit);
    ASSERT_NE(hit, nullptr);
    IRawElementProviderSimple* hit_simple = nullptr;
    hit->QueryInterface(__uuidof(IRawElementProviderSimple), reinterpret_cast<void**>(&hit_simple));
    EXPECT_EQ(name_of(hit_simple), L"docs");
    for (IUnknown* u :
         std::initializer_list<IUnknown*>{root, focused, focused_simple, hit, hit_simple}) {
        u->Release();
    }
}

TEST(UiaElement, AnElementOfANodeGoneOrOfAnOwnerGoneAnswersItIsNotThere) {
    auto owner = std::make_unique<Owner>();
    Element* start = owner->node(owner->start);
    // The owner holds the only other reference and drops it in its destructor. Without this one,
    // the call after the reset would use a deleted element.
    start->AddRef();
    owner->latest = AccessTree{};  // the next frame had no such button
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(start->GetPropertyValue(UIA_NamePropertyId, &v), uia::ELEMENT_NOT_AVAILABLE);
    owner.reset();  // the window closed while a client still held the element
    EXPECT_EQ(start->GetPropertyValue(UIA_NamePropertyId, &v), uia::ELEMENT_NOT_AVAILABLE);
    start->Release();
}

}  // namespace
