#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "access/access_tree.hpp"

namespace tarvok::gui {

// One thing to announce to assistive technologies about the step from one tree to the next.
struct AccessChange {
    enum class Kind : std::uint8_t {
        Removed,     // `node` of the tree before, with all below it, left its parent
        Added,       // `node`, with all below it, joined its parent
        Name,        // its name changed from `before`
        Text,        // its text changed from `before`
        States,      // its states changed from `before_states`
        Items,       // a table or list holds other items, or another number of them
        Selection,   // a table or list selected another item, or none
        Focus,       // `node` took the keyboard focus
        Activation,  // the window gained or lost the system's keyboard focus
    };
    Kind kind = Kind::Added;
    // In the tree now; for Removed, in the tree before.
    std::uint32_t node = 0;
    AccessStates before_states = 0;
    std::string before;
};

// Compares each frame's tree with the one before, as the bridges announce the changes: a node
// that stayed is known by its identity, so its text changing is one change rather than a node
// leaving and another arriving. A live node's name and text are announced no more often than
// every `live_interval` seconds: a scan's count changes every frame, and a screen reader told
// of each would never finish a sentence; a change held back is announced, with the latest
// text, by the first comparison after the interval.
class AccessAnnouncer {
public:
    static constexpr double LIVE_INTERVAL = 0.5;

    explicit AccessAnnouncer(double live_interval = LIVE_INTERVAL) : interval_(live_interval) {}

    // The changes from `before` to `now`, compared at `seconds` on a steady clock, in the order
    // to announce them: nodes removed, nodes added (parents before children), what changed on
    // the nodes that stayed, then the focus.
    std::vector<AccessChange> compare(const AccessTree& before, const AccessTree& now,
                                      double seconds);

private:
    // What assistive technologies were last told of a live node.
    struct Announced {
        std::string name;
        std::string text;
        double at = 0.0;
    };
    void compare_node(const AccessNode& was, const AccessNode& is, std::uint32_t index,
                      double seconds, std::vector<AccessChange>& out);
    void compare_live(const AccessNode& is, std::uint32_t index, double seconds,
                      std::vector<AccessChange>& out);

    double interval_;
    std::unordered_map<AccessId, Announced> live_;
};

}  // namespace tarvok::gui
