// The AT-SPI 2 side: ATK objects over the latest tree (atk_objects_linux.hpp), served on the
// accessibility bus by the atk-bridge, as toolkits with widgets of their own do it: the program
// gives ATK's utility class its root object, then starts the bridge, which registers the
// application with the bus's registry and answers the clients' questions from the objects.
#include <GLFW/glfw3.h>
#include <atk-bridge.h>
#include <atk/atk.h>

#include <cstdlib>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "access/access_bridge.hpp"
#include "access/access_changes.hpp"
#include "access/atk_objects_linux.hpp"
#include "access/glib_pump_linux.hpp"
#include "system/executor.hpp"

namespace tarvok::gui {
namespace {

using atk::Address;
using Kind = Address::Kind;

constexpr const char* APPLICATION_NAME = "tarvok-scan";

// ATK's utility class is the process's one way to its root object and its event listeners,
// so these hooks are process-wide too: the bridge joined, and the class's own listener
// functions, which ours wrap to count the listeners the atk-bridge adds once a client
// subscribes to events.
struct UtilHooks {
    AccessBridge::System* joined = nullptr;
    guint (*add_listener)(GSignalEmissionHook, const gchar*) = nullptr;
    void (*remove_listener)(guint) = nullptr;
    std::unordered_set<guint> listeners;
};

UtilHooks& hooks() {
    static UtilHooks h;
    return h;
}

AtkObject* joined_root();

guint add_listener(GSignalEmissionHook listener, const gchar* event) {
    const guint id = hooks().add_listener != nullptr ? hooks().add_listener(listener, event) : 0;
    if (id != 0) hooks().listeners.insert(id);
    return id;
}

void remove_listener(guint id) {
    hooks().listeners.erase(id);
    if (hooks().remove_listener != nullptr) hooks().remove_listener(id);
}

const gchar* toolkit_name() {
    return APPLICATION_NAME;
}

const gchar* toolkit_version() {
    return TARVOK_VERSION;
}

// Ours, unless GTK took the class over when the folder dialog first started it: then ours
// again once the dialog is gone, so that the bus's questions reach our root.
void hold_util_class() {
    gpointer klass = g_type_class_peek(ATK_TYPE_UTIL);
    if (klass == nullptr) klass = g_type_class_ref(ATK_TYPE_UTIL);  // kept for the process
    auto* util = ATK_UTIL_CLASS(klass);
    if (util->get_root == joined_root) return;
    if (hooks().add_listener == nullptr && util->add_global_event_listener != add_listener) {
        hooks().add_listener = util->add_global_event_listener;
        hooks().remove_listener = util->remove_global_event_listener;
    }
    util->get_root = joined_root;
    util->get_toolkit_name = toolkit_name;
    util->get_toolkit_version = toolkit_version;
    util->add_global_event_listener = add_listener;
    util->remove_global_event_listener = remove_listener;
}

AtkStateType atk_state(AccessStates state) {
    switch (state) {
        case access_state::ENABLED:
            return ATK_STATE_ENABLED;
        case access_state::FOCUSABLE:
            return ATK_STATE_FOCUSABLE;
        case access_state::FOCUSED:
            return ATK_STATE_FOCUSED;
        case access_state::SELECTABLE:
            return ATK_STATE_SELECTABLE;
        case access_state::SELECTED:
            return ATK_STATE_SELECTED;
        case access_state::EDITABLE:
            return ATK_STATE_EDITABLE;
        case access_state::SHOWING:
            return ATK_STATE_SHOWING;
        default:
            return ATK_STATE_INVALID;
    }
}

gint characters(const std::string& text) {
    return static_cast<gint>(g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size())));
}

}  // namespace

struct AccessBridge::System final : atk::Owner {
    std::unique_ptr<GlibPump> pump;
    AtkObject* root = nullptr;
    AccessTree latest;
    AccessAnnouncer announcer;
    std::unordered_map<Address, AtkObject*, AccessAddressHash> objects;
    std::vector<AccessRequest> requests;
    bool asked_about = false;
    bool listening_told = false;  // what serve() last went by

    ~System() override;

    [[nodiscard]] const AccessTree& tree() const override { return latest; }
    AtkObject* object(const Address& address) override;
    [[nodiscard]] AtkObject* application() const override { return root; }
    void request(AccessRequest r) override { requests.push_back(std::move(r)); }
    void asked() override { asked_about = true; }

    [[nodiscard]] bool listening() const { return asked_about || !hooks().listeners.empty(); }
    [[nodiscard]] AtkObject* existing(const Address& address) const;
    [[nodiscard]] Address address_of_node(const AccessTree& tree, std::uint32_t index) const;
    void announce(const AccessChange& change, const AccessTree& before);
    void announce_states(AtkObject* object, AccessStates was, AccessStates is);
    void announce_selection(const AccessNode& was, const AccessNode& is);
    void drop_items(AccessId container);
    void drop_gone();
};

namespace {

AtkObject* joined_root() {
    return hooks().joined != nullptr ? hooks().joined->root : nullptr;
}

}  // namespace

// The bridge is left as it is: the window closes only as the program ends, and the bridge's
// cleanup frees its table of registered objects while its watches on them stay, so that the
// newer bridges (at-spi2-core 2.56) crash on whichever object is freed after or during it.
// Freed before it, each object takes itself out of that table.
AccessBridge::System::~System() {
    for (auto& [address, object] : objects) {
        atk::disown(object);
        g_object_unref(object);
    }
    if (root != nullptr) {
        atk::disown(root);
        g_object_unref(root);
    }
    hooks().joined = nullptr;
}

AtkObject* AccessBridge::System::object(const Address& address) {
    if (address.kind == Kind::Application) return root;
    if (AtkObject* found = existing(address)) return found;
    AtkObject* made = atk::make_object(*this, address);
    if (made != nullptr) objects.emplace(address, made);
    return made;
}

AtkObject* AccessBridge::System::existing(const Address& address) const {
    const auto found = objects.find(address);
    return found != objects.end() ? found->second : nullptr;
}

Address AccessBridge::System::address_of_node(const AccessTree& tree, std::uint32_t index) const {
    if (index == 0) return {Kind::Frame, tree.frame().id, 0, 0};
    return {Kind::Node, tree.node(index).id, 0, 0};
}

void AccessBridge::System::announce_states(AtkObject* object, AccessStates was, AccessStates is) {
    for (AccessStates bit = 1; bit != 0; bit = static_cast<AccessStates>(bit << 1)) {
        if (((was ^ is) & bit) == 0) continue;
        const bool on = (is & bit) != 0;
        // A focus gained is announced once the rest is, as its own change.
        if (bit == access_state::FOCUSED && on) continue;
        const AtkStateType state = atk_state(bit);
        if (state == ATK_STATE_INVALID) continue;
        atk_object_notify_state_change(object, state, on);
        if (bit == access_state::ENABLED) {
            atk_object_notify_state_change(object, ATK_STATE_SENSITIVE, on);
        }
    }
}

void AccessBridge::System::announce_selection(const AccessNode& was, const AccessNode& is) {
    AtkObject* container = existing({Kind::Node, is.id, 0, 0});
    if (container == nullptr) return;
    for (const auto& [item, on] : {std::pair{was.selected_item, false}, {is.selected_item, true}}) {
        if (!item) continue;
        if (AtkObject* row = existing({Kind::Item, is.id, *item, 0})) {
            atk_object_notify_state_change(row, ATK_STATE_SELECTED, on);
        }
    }
    g_signal_emit_by_name(container, "selection-changed");
    // A screen reader follows the selection of the table that has the focus as the focus itself.
    if (is.has(access_state::FOCUSED) && is.selected_item) {
        g_signal_emit_by_name(container, "active-descendant-changed",
                              object({Kind::Item, is.id, *is.selected_item, 0}));
    }
}

void AccessBridge::System::drop_items(AccessId container) {
    for (auto it = objects.begin(); it != objects.end();) {
        const Kind kind = it->first.kind;
        const bool item = kind == Kind::Item || kind == Kind::Cell || kind == Kind::ColumnHeader;
        if (!item || it->first.id != container) {
            ++it;
            continue;
        }
        atk_object_notify_state_change(it->second, ATK_STATE_DEFUNCT, TRUE);
        atk::disown(it->second);
        g_object_unref(it->second);
        it = objects.erase(it);
    }
}

// Objects whose node, or whose item's container, the latest tree no longer has.
void AccessBridge::System::drop_gone() {
    for (auto it = objects.begin(); it != objects.end();) {
        const Address& a = it->first;
        const bool kept = a.kind == Kind::Frame || latest.find(a.id).has_value();
        if (kept) {
            ++it;
            continue;
        }
        atk_object_notify_state_change(it->second, ATK_STATE_DEFUNCT, TRUE);
        atk::disown(it->second);
        g_object_unref(it->second);
        it = objects.erase(it);
    }
}

void AccessBridge::System::announce(const AccessChange& change, const AccessTree& before) {
    using K = AccessChange::Kind;
    switch (change.kind) {
        case K::Removed: {
            const AccessNode& was = before.node(change.node);
            AtkObject* parent = existing(address_of_node(before, was.parent));
            AtkObject* child = existing({Kind::Node, was.id, 0, 0});
            if (parent != nullptr && child != nullptr) {
                g_signal_emit_by_name(parent, "children-changed::remove", was.index_in_parent,
                                      child);
            }
            break;
        }
        case K::Added: {
            const AccessNode& is = latest.node(change.node);
            // A parent no client has asked about has no object: nobody needs telling.
            if (AtkObject* parent = existing(address_of_node(latest, is.parent))) {
                g_signal_emit_by_name(parent, "children-changed::add", is.index_in_parent,
                                      object({Kind::Node, is.id, 0, 0}));
            }
            break;
        }
        case K::Name:
            if (AtkObject* o = existing(address_of_node(latest, change.node))) {
                g_object_notify(G_OBJECT(o), "accessible-name");
            }
            break;
        case K::Text: {
            AtkObject* o = existing(address_of_node(latest, change.node));
            if (o == nullptr || !ATK_IS_TEXT(o)) break;
            const std::string& now = latest.node(change.node).text;
            g_signal_emit_by_name(o, "text-remove", 0, characters(change.before),
                                  change.before.c_str());
            g_signal_emit_by_name(o, "text-insert", 0, characters(now), now.c_str());
            break;
        }
        case K::States:
            if (AtkObject* o = existing(address_of_node(latest, change.node))) {
                announce_states(o, change.before_states, latest.node(change.node).states);
            }
            break;
        case K::Items: {
            const AccessNode& is = latest.node(change.node);
            drop_items(is.id);
            if (AtkObject* o = existing({Kind::Node, is.id, 0, 0})) {
                if (is.role == AccessRole::Table) g_signal_emit_by_name(o, "model-changed");
                g_signal_emit_by_name(o, "visible-data-changed");
            }
            break;
        }
        case K::Selection: {
            const AccessNode& is = latest.node(change.node);
            const auto was = before.find(is.id);
            if (was) announce_selection(before.node(*was), is);
            break;
        }
        case K::Focus: {
            const AccessNode& is = latest.node(change.node);
            AtkObject* o = object(address_of_node(latest, change.node));
            if (o == nullptr) break;
            atk_object_notify_state_change(o, ATK_STATE_FOCUSED, TRUE);
            if (is.items && is.selected_item) {
                g_signal_emit_by_name(o, "active-descendant-changed",
                                      object({Kind::Item, is.id, *is.selected_item, 0}));
            }
            break;
        }
        case K::Activation: {
            AtkObject* frame = object({Kind::Frame, latest.frame().id, 0, 0});
            const bool active = latest.placement.active;
            atk_object_notify_state_change(frame, ATK_STATE_ACTIVE, active);
            g_signal_emit_by_name(frame, active ? "activate" : "deactivate");
            break;
        }
    }
}

std::unique_ptr<AccessBridge> AccessBridge::join(GLFWwindow*) {
    // The toolkits' common switch, which the atk-bridge honours too.
    const char* off = std::getenv("NO_AT_BRIDGE");
    if (off != nullptr && std::atoi(off) == 1) return nullptr;
    if (hooks().joined != nullptr) return nullptr;  // one bridge per process
    auto system = std::make_unique<System>();
    system->pump = GlibPump::start(g_main_context_default(), [] { glfwPostEmptyEvent(); });
    if (!system->pump) return nullptr;
    system->root = atk::make_application(*system, APPLICATION_NAME);
    hooks().joined = system.get();
    hold_util_class();
    if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) return nullptr;
    system->pump->serve();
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
    // Signals sent messages and queued work in GLib's context: the watcher must see them.
    s.pump->serve();
}

std::vector<AccessRequest> AccessBridge::take_requests() {
    return std::exchange(system_->requests, {});
}

bool AccessBridge::serve() {
    System& s = *system_;
    hold_util_class();
    if (s.pump->due()) s.pump->serve();
    const bool listening = s.listening();
    const bool began = listening && !s.listening_told;
    s.listening_told = listening;
    return began || !s.requests.empty();
}

}  // namespace tarvok::gui
