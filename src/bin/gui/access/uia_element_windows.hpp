#pragma once

// The UI Automation elements the window's provider hands out: one for the frame (the fragment
// root, hosted by the window), one for each node of the tree asked about, and one for each table
// row, table cell, column header or list item asked about. Like the ATK objects on Linux they
// hold no copy of what they show: each question is answered from the owner's latest tree
// (access_lookup.hpp), so an element stays the same while its node does.
//
// UI Automation calls them on threads of its own, while the window's thread goes on with its
// frames: each call holds the lock of the link the elements share with the bridge, under which
// the bridge puts each new tree in place and makes or drops elements. (A provider may ask to be
// called on the thread that made it, ProviderOptions_UseComThreading; wine's UI Automation then
// never answers a client's walk of the tree.)

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "access/access_address.hpp"
#include "access/access_tree.hpp"
#include "access/uia_api_windows.hpp"

namespace tarvok::gui::uia {

class Element;

// What the elements answer from and hand their requests to: the bridge. Called with the link's
// lock held.
class Owner {
public:
    virtual ~Owner() = default;
    [[nodiscard]] virtual const AccessTree& tree() const = 0;
    // The element for `address`, made when first asked for; borrowed, not a new reference.
    virtual Element* element(const AccessAddress& address) = 0;
    virtual void request(AccessRequest request) = 0;
};

// Between the elements and their owner, which may go before them: its lock guards the owner
// and everything of it the elements read; the window and its host function stay as made.
struct Link {
    std::recursive_mutex mutex;
    Owner* owner = nullptr;
    HWND window = nullptr;
    HRESULT(WINAPI* host_provider)(HWND, IRawElementProviderSimple**) = nullptr;
};

class Element final : public IRawElementProviderSimple,
                      public IRawElementProviderFragment,
                      public IRawElementProviderFragmentRoot,
                      public IInvokeProvider,
                      public IValueProvider,
                      public ISelectionProvider,
                      public ISelectionItemProvider,
                      public IGridProvider,
                      public IGridItemProvider,
                      public ITableProvider,
                      public ITableItemProvider {
public:
    // One reference, the caller's.
    Element(std::shared_ptr<Link> link, const AccessAddress& address);
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    [[nodiscard]] const AccessAddress& address() const { return address_; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IRawElementProviderSimple
    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* options) override;
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** out) override;
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* out) override;
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** out) override;

    // IRawElementProviderFragment
    HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection direction,
                                       IRawElementProviderFragment** out) override;
    HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** out) override;
    HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* out) override;
    HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** out) override;
    HRESULT STDMETHODCALLTYPE SetFocus() override;
    HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** out) override;

    // IRawElementProviderFragmentRoot (the frame)
    HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double x, double y,
                                                       IRawElementProviderFragment** out) override;
    HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** out) override;

    // IInvokeProvider: a button's click, a directory row's or item's entering.
    HRESULT STDMETHODCALLTYPE Invoke() override;

    // IValueProvider: the path field.
    HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) override;
    HRESULT STDMETHODCALLTYPE get_Value(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* read_only) override;

    // ISelectionProvider: the table, the treemap's list.
    HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** selection) override;
    HRESULT STDMETHODCALLTYPE get_CanSelectMultiple(BOOL* can) override;
    HRESULT STDMETHODCALLTYPE get_IsSelectionRequired(BOOL* required) override;

    // ISelectionItemProvider: their rows and items.
    HRESULT STDMETHODCALLTYPE Select() override;
    HRESULT STDMETHODCALLTYPE AddToSelection() override;
    HRESULT STDMETHODCALLTYPE RemoveFromSelection() override;
    HRESULT STDMETHODCALLTYPE get_IsSelected(BOOL* selected) override;
    HRESULT STDMETHODCALLTYPE get_SelectionContainer(IRawElementProviderSimple** out) override;

    // IGridProvider, ITableProvider: the table.
    HRESULT STDMETHODCALLTYPE GetItem(int row, int column,
                                      IRawElementProviderSimple** out) override;
    HRESULT STDMETHODCALLTYPE get_RowCount(int* count) override;
    HRESULT STDMETHODCALLTYPE get_ColumnCount(int* count) override;
    HRESULT STDMETHODCALLTYPE GetRowHeaders(SAFEARRAY** headers) override;
    HRESULT STDMETHODCALLTYPE GetColumnHeaders(SAFEARRAY** headers) override;
    HRESULT STDMETHODCALLTYPE get_RowOrColumnMajor(enum RowOrColumnMajor* major) override;

    // IGridItemProvider, ITableItemProvider: its cells.
    HRESULT STDMETHODCALLTYPE get_Row(int* row) override;
    HRESULT STDMETHODCALLTYPE get_Column(int* column) override;
    HRESULT STDMETHODCALLTYPE get_RowSpan(int* span) override;
    HRESULT STDMETHODCALLTYPE get_ColumnSpan(int* span) override;
    HRESULT STDMETHODCALLTYPE get_ContainingGrid(IRawElementProviderSimple** out) override;
    HRESULT STDMETHODCALLTYPE GetRowHeaderItems(SAFEARRAY** headers) override;
    HRESULT STDMETHODCALLTYPE GetColumnHeaderItems(SAFEARRAY** headers) override;

private:
    ~Element() = default;
    // These expect the link's lock held.
    [[nodiscard]] Owner* owner() const { return link_->owner; }
    [[nodiscard]] bool alive() const;
    [[nodiscard]] bool offers(AccessAction action) const;
    [[nodiscard]] bool has_pattern(PATTERNID pattern) const;
    HRESULT ask(AccessAction action, std::string text = {});
    Element* at(const AccessAddress& address) const;
    [[nodiscard]] const AccessNode* container() const;

    std::atomic<ULONG> references_{1};
    std::shared_ptr<Link> link_;
    AccessAddress address_;
};

// The control type UI Automation shows `role` as.
int control_type(AccessRole role);

}  // namespace tarvok::gui::uia
