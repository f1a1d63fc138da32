/*
 * Supplies the COM interfaces and numbers with which Element answers UI Automation. The numbers
 * sit in the namespace; the interfaces stay global, each under the guard macro that a header
 * declaring it would define, so that none is declared twice. The values and the order of the
 * methods are a binary contract with Windows: a change to either still compiles but breaks the
 * calls.
 */
#pragma once

// The parts of UI Automation's provider API that MinGW-w64's headers leave out: the control
// pattern interfaces, as Windows declares them, and the identifiers of control types, events,
// values and errors. A newer header that declares the interfaces itself takes precedence. (Its
// uiautomationcoreapi.h does not compile as C++, and the program looks its functions up.)

#include <windows.h>
// After windows.h, which they need.
#include <ole2.h>
#include <uiautomationclient.h>
#include <uiautomationcore.h>

namespace tarvok::gui::uia {

// Put first in a runtime id, it has UI Automation prefix the window's own id, so the numbers after
// it need be unique just within the window.
inline constexpr int APPEND_RUNTIME_ID = 3;
inline constexpr LONG ROOT_OBJECT_ID = -25;  // WM_GETOBJECT's object for UI Automation
// The cast is needed because the literal is too large for a signed 32-bit HRESULT. Its top bit
// makes the result negative, which is what FAILED() tests for.
inline constexpr HRESULT ELEMENT_NOT_ENABLED = static_cast<HRESULT>(0x80040200);
// What Element answers once its owner or its address has gone.
inline constexpr HRESULT ELEMENT_NOT_AVAILABLE = static_cast<HRESULT>(0x80040201);
// Element's answer to changes that a selection of one entry cannot make.
inline constexpr HRESULT INVALID_OPERATION = static_cast<HRESULT>(0x80131509);

// Unscoped, so that the values convert without a cast to the int that put_int stores.
enum ControlType : int {
    BUTTON = 50000,
    EDIT = 50004,
    LIST_ITEM = 50007,
    LIST = 50008,
    TEXT = 50020,
    DATA_ITEM = 50029,
    WINDOW = 50032,
    PANE = 50033,
    HEADER_ITEM = 50035,
    TABLE = 50036,
};

// Unscoped like the control types, to pass as UI Automation's integer event ids.
enum Event : int {
    STRUCTURE_CHANGED = 20002,
    FOCUS_CHANGED = 20005,
    ELEMENT_SELECTED = 20012,
    LIVE_REGION_CHANGED = 20024,
};

// Properties newer than the header's list.
inline constexpr PROPERTYID HEADING_LEVEL_PROPERTY = 30173;
inline constexpr PROPERTYID IS_DIALOG_PROPERTY = 30174;
// A heading of level 2 is thus answered as 80052.
inline constexpr int HEADING_LEVEL_NONE = 80050;  // level n is this plus n
inline constexpr int LIVE_POLITE = 1;
inline constexpr int STRUCTURE_CHILDREN_INVALIDATED = 2;

}  // namespace tarvok::gui::uia

#ifndef __IInvokeProvider_INTERFACE_DEFINED__
#define __IInvokeProvider_INTERFACE_DEFINED__
// In these interfaces a method is called by its place in the vtable, after IUnknown's three, so
// none may be moved or inserted.
MIDL_INTERFACE("54fcb24b-e18e-47a2-b4d3-eccbe77599a2")
IInvokeProvider : public IUnknown {
public:
    virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};
// Binds the id that __uuidof gives under GCC and that QueryInterface compares with. It has to
// spell the same id as the string above, with the last two groups written byte by byte.
__CRT_UUID_DECL(IInvokeProvider, 0x54fcb24b, 0xe18e, 0x47a2, 0xb4, 0xd3, 0xec, 0xcb, 0xe7, 0x75,
                0x99, 0xa2)
#endif

#ifndef __IValueProvider_INTERFACE_DEFINED__
#define __IValueProvider_INTERFACE_DEFINED__
MIDL_INTERFACE("c7935180-6fb3-4201-b174-7df73adbf64a")
IValueProvider : public IUnknown {
public:
    virtual HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Value(BSTR * value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL * read_only) = 0;
};
__CRT_UUID_DECL(IValueProvider, 0xc7935180, 0x6fb3, 0x4201, 0xb1, 0x74, 0x7d, 0xf7, 0x3a, 0xdb,
                0xf6, 0x4a)
#endif

#ifndef __ISelectionProvider_INTERFACE_DEFINED__
#define __ISelectionProvider_INTERFACE_DEFINED__
MIDL_INTERFACE("fb8b03af-3bdf-48d4-bd36-1a65793be168")
ISelectionProvider : public IUnknown {
public:
    virtual HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY * *selection) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanSelectMultiple(BOOL * can) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsSelectionRequired(BOOL * required) = 0;
};
__CRT_UUID_DECL(ISelectionProvider, 0xfb8b03af, 0x3bdf, 0x48d4, 0xbd, 0x36, 0x1a, 0x65, 0x79, 0x3b,
                0xe1, 0x68)
#endif

#ifndef __ISelectionItemProvider_INTERFACE_DEFINED__
#define __ISelectionItemProvider_INTERFACE_DEFINED__
MIDL_INTERFACE("2acad808-b2d4-452d-a407-91ff1ad167b2")
ISelectionItemProvider : public IUnknown {
public:
    virtual HRESULT STDMETHODCALLTYPE Select() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsSelected(BOOL * selected) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SelectionContainer(IRawElementProviderSimple * *c) = 0;
};
// Element offers this interface on the entries of a container, and ISelectionProvider on the
// container itself.
__CRT_UUID_DECL(ISelectionItemProvider, 0x2acad808, 0xb2d4, 0x452d, 0xa4, 0x07, 0x91, 0xff, 0x1a,
                0xd1, 0x67, 0xb2)
#endif

#ifndef __IGridProvider_INTERFACE_DEFINED__
#define __IGridProvider_INTERFACE_DEFINED__
MIDL_INTERFACE("b17d6187-0907-464b-a168-0ef17a1572b1")
IGridProvider : public IUnknown {
public:
    virtual HRESULT STDMETHODCALLTYPE GetItem(int row, int column,
                                              IRawElementProviderSimple** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RowCount(int* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ColumnCount(int* count) = 0;
};
__CRT_UUID_DECL(IGridProvider, 0xb17d6187, 0x0907, 0x464b, 0xa1, 0x68, 0x0e, 0xf1, 0x7a, 0x15, 0x72,
                0xb1)
#endif

#ifndef __IGridItemProvider_INTERFACE_DEFINED__
#define __IGridItemProvider_INTERFACE_DEFINED__
MIDL_INTERFACE("d02541f1-fb81-4d64-ae32-f520f8a6dbd1")
IGridItemProvider : public IUnknown {
public:
    virtual HRESULT STDMETHODCALLTYPE get_Row(int* row) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Column(int* column) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RowSpan(int* span) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ColumnSpan(int* span) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContainingGrid(IRawElementProviderSimple * *grid) = 0;
};
// Offered on cells, while their table offers IGridProvider.
__CRT_UUID_DECL(IGridItemProvider, 0xd02541f1, 0xfb81, 0x4d64, 0xae, 0x32, 0xf5, 0x20, 0xf8, 0xa6,
                0xdb, 0xd1)
#endif

#ifndef __ITableProvider_INTERFACE_DEFINED__
#define __ITableProvider_INTERFACE_DEFINED__
enum RowOrColumnMajor {
    // The enum shares the interface's guard: a header that brings ITableProvider is taken to bring
    // the enum too.
    RowOrColumnMajor_RowMajor = 0,
    RowOrColumnMajor_ColumnMajor = 1,
    RowOrColumnMajor_Indeterminate = 2,
};
MIDL_INTERFACE("9c860395-97b3-490a-b52a-858cc22af166")
ITableProvider : public IUnknown {
public:
    virtual HRESULT STDMETHODCALLTYPE GetRowHeaders(SAFEARRAY * *headers) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetColumnHeaders(SAFEARRAY * *headers) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RowOrColumnMajor(enum RowOrColumnMajor * major) = 0;
};
__CRT_UUID_DECL(ITableProvider, 0x9c860395, 0x97b3, 0x490a, 0xb5, 0x2a, 0x85, 0x8c, 0xc2, 0x2a,
                0xf1, 0x66)
#endif

#ifndef __ITableItemProvider_INTERFACE_DEFINED__
#define __ITableItemProvider_INTERFACE_DEFINED__
MIDL_INTERFACE("b9734fa6-771f-4d78-9c90-2517999349cd")
ITableItemProvider : public IUnknown {
public:
    virtual HRESULT STDMETHODCALLTYPE GetRowHeaderItems(SAFEARRAY * *headers) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetColumnHeaderItems(SAFEARRAY * *headers) = 0;
};
// Goes with IGridItemProvider: has_pattern grants both to cells by the same test.
__CRT_UUID_DECL(ITableItemProvider, 0xb9734fa6, 0x771f, 0x4d78, 0x9c, 0x90, 0x25, 0x17, 0x99, 0x93,
                0x49, 0xcd)
#endif
