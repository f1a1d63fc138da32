// The UI Automation side: the window answers WM_GETOBJECT for UI Automation's root object with
// the frame's element (uia_element_windows.hpp), whose fragments are the tree's nodes and items.
// UI Automation's functions are looked up in uiautomationcore.dll when the window opens, so that
// a system without them (or with an older set) still runs the program, unannounced.
//
// The elements are called on UI Automation's threads (see uia_element_windows.hpp): the tree,
// the elements and the requests are guarded by the link's lock; events are raised outside it,
// since raising one may call back into the elements from another thread and wait for them.
#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <commctrl.h>

#include <atomic>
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
    HRESULT(WINAPI* raise_structure)
    (IRawElementProviderSimple*, int, int*, int) = nullptr;  // or none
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
        // Wine (8) lists this one, but calling it ends the process: there, a change of children
        // goes unannounced, and clients read the children anew when they next ask.
        const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version");
        if (!wine) find(raise_structure, "UiaRaiseStructureChangedEvent");
        return find(return_provider, "UiaReturnRawElementProvider") &&
               find(host_provider, "UiaHostProviderFromHwnd") &&
               find(raise_event, "UiaRaiseAutomationEvent") &&
               find(raise_property, "UiaRaiseAutomationPropertyChangedEvent") &&
               find(clients_listening, "UiaClientsAreListening");
    }
};

IRawElementProviderSimple* simple(Element* element) {
    return static_cast<IRawElementProviderSimple*>(element);
}

// One event to raise once the lock is let go: its element (a reference of its own), and for a
// property, its old and new values.
struct Raise {
    enum class Kind : std::uint8_t { Event, Property, Structure, Disconnect };
    Kind kind = Kind::Event;
    Element* element = nullptr;
    int id = 0;
    VARIANT before{};
    VARIANT after{};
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

}  // namespace

struct AccessBridge::System final : uia::Owner {
    HWND window = nullptr;
    UiaFunctions uia;
    bool com = false;  // this thread's apartment was started here
    bool subclassed = false;
    std::shared_ptr<uia::Link> link = std::make_shared<uia::Link>();
    // Guarded by the link's lock:
    AccessTree latest;
    std::unordered_map<AccessAddress, Element*, AccessAddressHash> elements;
    std::vector<AccessRequest> requests;
    // The window's thread's own:
    AccessAnnouncer announcer;
    std::atomic<bool> asked{false};
    bool listening_told = false;

    ~System() override;

    [[nodiscard]] const AccessTree& tree() const override { return latest; }
    Element* element(const AccessAddress& address) override;
    void request(AccessRequest r) override;

    [[nodiscard]] bool listening() const { return asked || uia.clients_listening() != FALSE; }
    [[nodiscard]] Element* existing(const AccessAddress& address) const;
    void raise(Raise::Kind kind, Element* element, int id, std::vector<Raise>& out,
               VARIANT before = {}, VARIANT after = {});
    void drop_items(AccessId container, std::vector<Raise>& out);
    void drop_gone(std::vector<Raise>& out);
    void structure_changed(const AccessAddress& parent, std::vector<Raise>& out);
    void focus_moved(std::uint32_t index, std::vector<Raise>& out);
    void announce(const AccessChange& change, const AccessTree& before, std::vector<Raise>& out);
    void raise_all(std::vector<Raise>& raises);

    static LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM w, LPARAM l,
                                             UINT_PTR id, DWORD_PTR self);
};

AccessBridge::System::~System() {
    if (subclassed) RemoveWindowSubclass(window, window_procedure, SUBCLASS_ID);
    // UI Automation lets go of the frame's element once told the window has none any more.
    if (uia.return_provider != nullptr) uia.return_provider(window, 0, 0, nullptr);
    std::vector<Raise> raises;
    {
        const std::lock_guard lock(link->mutex);
        link->owner = nullptr;
        for (auto& [address, element] : elements) {
            raise(Raise::Kind::Disconnect, element, 0, raises);
            element->Release();
        }
        elements.clear();
    }
    raise_all(raises);
    if (com) CoUninitialize();
}

Element* AccessBridge::System::element(const AccessAddress& address) {
    if (Element* found = existing(address)) return found;
    if (!exists(latest, address)) return nullptr;
    auto* made = new Element(link, address);
    elements.emplace(address, made);
    return made;
}

Element* AccessBridge::System::existing(const AccessAddress& address) const {
    const auto found = elements.find(address);
    return found != elements.end() ? found->second : nullptr;
}

// From UI Automation's threads too: the window's wait ends, and the next frame takes it.
void AccessBridge::System::request(AccessRequest r) {
    requests.push_back(std::move(r));
    glfwPostEmptyEvent();
}

void AccessBridge::System::raise(Raise::Kind kind, Element* element, int id,
                                 std::vector<Raise>& out, VARIANT before, VARIANT after) {
    if (element == nullptr) return;
    element->AddRef();
    out.push_back({kind, element, id, before, after});
}

void AccessBridge::System::raise_all(std::vector<Raise>& raises) {
    for (Raise& r : raises) {
        IRawElementProviderSimple* provider = simple(r.element);
        switch (r.kind) {
            case Raise::Kind::Event:
                uia.raise_event(provider, r.id);
                break;
            case Raise::Kind::Property:
                uia.raise_property(provider, r.id, r.before, r.after);
                break;
            case Raise::Kind::Structure: {
                int id[] = {uia::APPEND_RUNTIME_ID, 0};
                if (uia.raise_structure != nullptr) {
                    uia.raise_structure(provider, uia::STRUCTURE_CHILDREN_INVALIDATED, id, 2);
                }
                break;
            }
            case Raise::Kind::Disconnect:
                if (uia.disconnect != nullptr) uia.disconnect(provider);
                break;
        }
        VariantClear(&r.before);
        VariantClear(&r.after);
        r.element->Release();
    }
    raises.clear();
}

void AccessBridge::System::drop_items(AccessId container, std::vector<Raise>& out) {
    for (auto it = elements.begin(); it != elements.end();) {
        const Kind kind = it->first.kind;
        const bool item = kind == Kind::Item || kind == Kind::Cell || kind == Kind::ColumnHeader;
        if (item && it->first.id == container) {
            raise(Raise::Kind::Disconnect, it->second, 0, out);
            it->second->Release();
            it = elements.erase(it);
        } else {
            ++it;
        }
    }
}

void AccessBridge::System::drop_gone(std::vector<Raise>& out) {
    for (auto it = elements.begin(); it != elements.end();) {
        if (exists(latest, it->first)) {
            ++it;
            continue;
        }
        raise(Raise::Kind::Disconnect, it->second, 0, out);
        it->second->Release();
        it = elements.erase(it);
    }
}

void AccessBridge::System::structure_changed(const AccessAddress& parent, std::vector<Raise>& out) {
    raise(Raise::Kind::Structure, existing(parent), 0, out);
}

// Where the keyboard focus is: on a table or list, its selected row or item.
void AccessBridge::System::focus_moved(std::uint32_t index, std::vector<Raise>& out) {
    const AccessNode& node = latest.node(index);
    const auto item = selected_item(latest, node);
    raise(Raise::Kind::Event, element(item ? *item : address_of(latest, index)), uia::FOCUS_CHANGED,
          out);
}

void AccessBridge::System::announce(const AccessChange& change, const AccessTree& before,
                                    std::vector<Raise>& out) {
    using K = AccessChange::Kind;
    switch (change.kind) {
        case K::Removed:
            structure_changed(address_of(before, before.node(change.node).parent), out);
            break;
        case K::Added:
            structure_changed(address_of(latest, latest.node(change.node).parent), out);
            break;
        case K::Name:
        case K::Text: {
            const AccessNode& is = latest.node(change.node);
            Element* e = existing(address_of(latest, change.node));
            const bool value = change.kind == K::Text;
            if (e == nullptr || (value && is.role != AccessRole::TextField)) break;
            raise(Raise::Kind::Property, e, value ? UIA_ValueValuePropertyId : UIA_NamePropertyId,
                  out, text_variant(change.before), text_variant(value ? is.text : is.name));
            if (!value && is.has(access_state::LIVE)) {
                raise(Raise::Kind::Event, e, uia::LIVE_REGION_CHANGED, out);
            }
            break;
        }
        case K::States: {
            Element* e = existing(address_of(latest, change.node));
            const AccessStates is = latest.node(change.node).states;
            const AccessStates flipped = change.before_states ^ is;
            const std::pair<AccessStates, PROPERTYID> shown[] = {
                {access_state::ENABLED, UIA_IsEnabledPropertyId},
                {access_state::SHOWING, UIA_IsOffscreenPropertyId},
            };
            for (const auto& [state, property] : shown) {
                if ((flipped & state) == 0) continue;
                // Offscreen is the opposite of showing.
                const bool on = ((is & state) != 0) != (property == UIA_IsOffscreenPropertyId);
                raise(Raise::Kind::Property, e, property, out, bool_variant(!on), bool_variant(on));
            }
            break;
        }
        case K::Items:
            drop_items(latest.node(change.node).id, out);
            structure_changed(address_of(latest, change.node), out);
            break;
        case K::Selection: {
            const AccessNode& is = latest.node(change.node);
            const auto item = selected_item(latest, is);
            if (!item) break;
            raise(Raise::Kind::Event, element(*item), uia::ELEMENT_SELECTED, out);
            // The focus of a focused table is on its selected row.
            if (is.has(access_state::FOCUSED)) focus_moved(change.node, out);
            break;
        }
        case K::Focus:
            focus_moved(change.node, out);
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
        Element* frame = nullptr;
        {
            const std::lock_guard lock(s->link->mutex);
            frame = s->element({Kind::Frame, s->latest.frame().id, 0, 0});
        }
        // The frame's element lives as long as the bridge: it stays once the lock is let go.
        return s->uia.return_provider(hwnd, w, l, simple(frame));
    }
    return DefSubclassProc(hwnd, message, w, l);
}

std::unique_ptr<AccessBridge> AccessBridge::join(GLFWwindow* window) {
    auto system = std::make_unique<System>();
    system->window = glfwGetWin32Window(window);
    if (system->window == nullptr || !system->uia.load()) return nullptr;
    system->link->owner = system.get();
    system->link->window = system->window;
    system->link->host_provider = system->uia.host_provider;
    // UI Automation's own objects want an apartment on the window's thread.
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
    std::vector<Raise> raises;
    AccessTree before;
    bool other_items = false;
    {
        const std::lock_guard lock(s.link->mutex);
        const std::vector<AccessChange> changes = s.announcer.compare(s.latest, tree, seconds);
        before = std::exchange(s.latest, std::move(tree));
        bool gone = false;
        for (const AccessChange& change : changes) {
            s.announce(change, before, raises);
            gone = gone || change.kind == AccessChange::Kind::Removed;
            other_items = other_items || change.kind == AccessChange::Kind::Items;
        }
        if (gone) s.drop_gone(raises);
    }
    s.raise_all(raises);
    // Items share the entries they list: the last tree to hold a scan's result may free it, which
    // for millions of entries must not hold up a frame.
    if (other_items) drop_apart(std::move(before));
}

std::vector<AccessRequest> AccessBridge::take_requests() {
    const std::lock_guard lock(system_->link->mutex);
    return std::exchange(system_->requests, {});
}

// The questions came as window messages or on UI Automation's threads during the wait; only what
// they asked for is left.
bool AccessBridge::serve() {
    System& s = *system_;
    const bool listening = s.listening();
    const bool began = listening && !s.listening_told;
    s.listening_told = listening;
    const std::lock_guard lock(s.link->mutex);
    return began || !s.requests.empty();
}

}  // namespace tarvok::gui
