// The UI Automation side: the window answers WM_GETOBJECT for UI Automation's root object with
// the frame's element (uia_element_windows.hpp), whose fragments are the tree's nodes and items.
// UI Automation's functions are looked up in uiautomationcore.dll when the window opens, so that
// a system without them (or with an older set) still runs the program, unannounced.
#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <commctrl.h>

#include <unordered_map>
#include <utility>

#include "access/access_bridge.hpp"
#include "access/access_changes.hpp"
#include "access/access_lookup.hpp"
#include "access/uia_element_windows.hpp"
#include "system/executor.hpp"
#include "system/long_path.hpp"

namespace tarvok::gui {
namespace {

using Kind = AddressKind;
using uia::Element;

constexpr UINT_PTR SUBCLASS_ID = 0x7a11;

// UI Automation's provider functions, from uiautomationcore.dll.
struct UiaFunctions {
    HMODULE module = nullptr;
    LRESULT(WINAPI* return_provider)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*) = nullptr;
    HRESULT(WINAPI* host_provider)(HWND, IRawElementProviderSimple**) = nullptr;
    HRESULT(WINAPI* raise_event)(IRawElementProviderSimple*, EVENTID) = nullptr;
    HRESULT(WINAPI* raise_property)
    (IRawElementProviderSimple*, PROPERTYID, VARIANT, VARIANT) = nullptr;
    HRESULT(WINAPI* raise_structure)(IRawElementProviderSimple*, int, int*, int) = nullptr;
    BOOL(WINAPI* clients_listening)() = nullptr;
    HRESULT(WINAPI* disconnect)(IRawElementProviderSimple*) = nullptr;  // Windows 8 and later

    template <class F>
    bool find(F& function, const char* name) {
        function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
        return function != nullptr;
    }

    bool load() {
        module = LoadLibraryW(L"uiautomationcore.dll");
        if (module == nullptr) return false;
        find(disconnect, "UiaDisconnectProvider");
        return find(return_provider, "UiaReturnRawElementProvider") &&
               find(host_provider, "UiaHostProviderFromHwnd") &&
               find(raise_event, "UiaRaiseAutomationEvent") &&
               find(raise_property, "UiaRaiseAutomationPropertyChangedEvent") &&
               find(raise_structure, "UiaRaiseStructureChangedEvent") &&
               find(clients_listening, "UiaClientsAreListening");
    }
};

VARIANT text_variant(const std::string& text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(to_wide(text).c_str());
    return v;
}

VARIANT bool_variant(bool value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

IRawElementProviderSimple* simple(Element* element) {
    return static_cast<IRawElementProviderSimple*>(element);
}

}  // namespace

struct AccessBridge::System final : uia::Owner {
    HWND window = nullptr;
    UiaFunctions uia;
    bool com = false;  // this thread's apartment was started here
    bool subclassed = false;
    AccessTree latest;
    AccessAnnouncer announcer;
    std::unordered_map<AccessAddress, Element*, AccessAddressHash> elements;
    std::vector<AccessRequest> requests;
    bool asked = false;
    bool listening_told = false;

    ~System() override;

    [[nodiscard]] const AccessTree& tree() const override { return latest; }
    Element* element(const AccessAddress& address) override;
    IRawElementProviderSimple* host() override;
    void request(AccessRequest r) override { requests.push_back(std::move(r)); }

    [[nodiscard]] bool listening() const { return asked || uia.clients_listening() != FALSE; }
    [[nodiscard]] Element* existing(const AccessAddress& address) const;
    void drop(std::unordered_map<AccessAddress, Element*, AccessAddressHash>::iterator at);
    void drop_items(AccessId container);
    void drop_gone();
    void structure_changed(const AccessAddress& parent);
    void focus_moved(std::uint32_t index);
    void announce(const AccessChange& change, const AccessTree& before);

    static LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM w, LPARAM l,
                                             UINT_PTR id, DWORD_PTR self);
};

AccessBridge::System::~System() {
    if (subclassed) RemoveWindowSubclass(window, window_procedure, SUBCLASS_ID);
    // UI Automation lets go of the frame's element once told the window has none any more.
    if (uia.return_provider != nullptr) uia.return_provider(window, 0, 0, nullptr);
    for (auto it = elements.begin(); it != elements.end();) drop(it++);
    if (com) CoUninitialize();
}

Element* AccessBridge::System::element(const AccessAddress& address) {
    if (Element* found = existing(address)) return found;
    if (!exists(latest, address)) return nullptr;
    auto* made = new Element(*this, address);
    elements.emplace(address, made);
    return made;
}

Element* AccessBridge::System::existing(const AccessAddress& address) const {
    const auto found = elements.find(address);
    return found != elements.end() ? found->second : nullptr;
}

IRawElementProviderSimple* AccessBridge::System::host() {
    IRawElementProviderSimple* provider = nullptr;
    if (FAILED(uia.host_provider(window, &provider))) return nullptr;
    return provider;
}

void AccessBridge::System::drop(
    std::unordered_map<AccessAddress, Element*, AccessAddressHash>::iterator at) {
    Element* element = at->second;
    element->disown();
    if (uia.disconnect != nullptr) uia.disconnect(simple(element));
    element->Release();
    elements.erase(at);
}

void AccessBridge::System::drop_items(AccessId container) {
    for (auto it = elements.begin(); it != elements.end();) {
        const Kind kind = it->first.kind;
        const bool item = kind == Kind::Item || kind == Kind::Cell || kind == Kind::ColumnHeader;
        if (item && it->first.id == container) {
            drop(it++);
        } else {
            ++it;
        }
    }
}

void AccessBridge::System::drop_gone() {
    for (auto it = elements.begin(); it != elements.end();) {
        if (exists(latest, it->first)) {
            ++it;
        } else {
            drop(it++);
        }
    }
}

void AccessBridge::System::structure_changed(const AccessAddress& parent) {
    Element* element = existing(parent);
    if (element == nullptr) return;
    int id[] = {uia::APPEND_RUNTIME_ID, 0};
    uia.raise_structure(simple(element), uia::STRUCTURE_CHILDREN_INVALIDATED, id, 2);
}

// Where the keyboard focus is: on a table or list, its selected row or item.
void AccessBridge::System::focus_moved(std::uint32_t index) {
    const AccessNode& node = latest.node(index);
    const auto item = selected_item(latest, node);
    if (Element* e = element(item ? *item : address_of(latest, index))) {
        uia.raise_event(simple(e), uia::FOCUS_CHANGED);
    }
}

void AccessBridge::System::announce(const AccessChange& change, const AccessTree& before) {
    using K = AccessChange::Kind;
    switch (change.kind) {
        case K::Removed:
            structure_changed(address_of(before, before.node(change.node).parent));
            break;
        case K::Added:
            structure_changed(address_of(latest, latest.node(change.node).parent));
            break;
        case K::Name:
        case K::Text: {
            const AccessNode& is = latest.node(change.node);
            Element* e = existing(address_of(latest, change.node));
            if (e == nullptr) break;
            const bool value = change.kind == K::Text;
            if (value && is.role != AccessRole::TextField) break;
            VARIANT was = text_variant(change.before);
            VARIANT now = text_variant(value ? is.text : is.name);
            uia.raise_property(simple(e), value ? UIA_ValueValuePropertyId : UIA_NamePropertyId,
                               was, now);
            VariantClear(&was);
            VariantClear(&now);
            if (!value && is.has(access_state::LIVE)) {
                uia.raise_event(simple(e), uia::LIVE_REGION_CHANGED);
            }
            break;
        }
        case K::States: {
            Element* e = existing(address_of(latest, change.node));
            if (e == nullptr) break;
            const AccessStates is = latest.node(change.node).states;
            const AccessStates flipped = change.before_states ^ is;
            const std::pair<AccessStates, PROPERTYID> shown[] = {
                {access_state::ENABLED, UIA_IsEnabledPropertyId},
                {access_state::SHOWING, UIA_IsOffscreenPropertyId},
            };
            for (const auto& [state, property] : shown) {
                if ((flipped & state) == 0) continue;
                const bool on = (is & state) != 0;
                const bool offscreen = property == UIA_IsOffscreenPropertyId;
                uia.raise_property(simple(e), property, bool_variant(offscreen ? on : !on),
                                   bool_variant(offscreen ? !on : on));
            }
            break;
        }
        case K::Items: {
            const AccessNode& is = latest.node(change.node);
            drop_items(is.id);
            structure_changed(address_of(latest, change.node));
            break;
        }
        case K::Selection: {
            const AccessNode& is = latest.node(change.node);
            const auto item = selected_item(latest, is);
            if (!item) break;
            if (Element* e = element(*item)) uia.raise_event(simple(e), uia::ELEMENT_SELECTED);
            // The focus of a focused table is on its selected row.
            if (is.has(access_state::FOCUSED)) focus_moved(change.node);
            break;
        }
        case K::Focus:
            focus_moved(change.node);
            break;
        case K::Activation:
            break;  // the system tells of its windows' activation itself
    }
}

LRESULT CALLBACK AccessBridge::System::window_procedure(HWND hwnd, UINT message, WPARAM w, LPARAM l,
                                                        UINT_PTR, DWORD_PTR self) {
    auto* s = reinterpret_cast<System*>(self);
    if (message == WM_GETOBJECT && static_cast<LONG>(l) == uia::ROOT_OBJECT_ID) {
        s->asked = true;
        Element* frame = s->element({Kind::Frame, s->latest.frame().id, 0, 0});
        return s->uia.return_provider(hwnd, w, l, simple(frame));
    }
    return DefSubclassProc(hwnd, message, w, l);
}

std::unique_ptr<AccessBridge> AccessBridge::join(GLFWwindow* window) {
    auto system = std::make_unique<System>();
    system->window = glfwGetWin32Window(window);
    if (system->window == nullptr || !system->uia.load()) return nullptr;
    // The elements live in this thread's apartment, and UI Automation calls them there.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(com)) return nullptr;
    system->com = true;
    if (!SetWindowSubclass(system->window, System::window_procedure, SUBCLASS_ID,
                           reinterpret_cast<DWORD_PTR>(system.get()))) {
        return nullptr;
    }
    system->subclassed = true;
    return std::unique_ptr<AccessBridge>(new AccessBridge(std::move(system)));
}

AccessBridge::AccessBridge(std::unique_ptr<System> system) : system_(std::move(system)) {}

AccessBridge::~AccessBridge() = default;

bool AccessBridge::listening() const {
    return system_->listening();
}

void AccessBridge::publish(AccessTree tree, double seconds) {
    System& s = *system_;
    const std::vector<AccessChange> changes = s.announcer.compare(s.latest, tree, seconds);
    AccessTree before = std::exchange(s.latest, std::move(tree));
    bool gone = false;
    bool other_items = false;
    for (const AccessChange& change : changes) {
        s.announce(change, before);
        gone = gone || change.kind == AccessChange::Kind::Removed;
        other_items = other_items || change.kind == AccessChange::Kind::Items;
    }
    if (gone) s.drop_gone();
    // Items share the entries they list: the last tree to hold a scan's result may free it, which
    // for millions of entries must not hold up a frame.
    if (other_items) drop_apart(std::move(before));
}

std::vector<AccessRequest> AccessBridge::take_requests() {
    return std::exchange(system_->requests, {});
}

// The questions came as window messages during the wait; only what they asked for is left.
bool AccessBridge::serve() {
    System& s = *system_;
    const bool listening = s.listening();
    const bool began = listening && !s.listening_told;
    s.listening_told = listening;
    return began || !s.requests.empty();
}

}  // namespace tarvok::gui
