#pragma once

// What one frame showed, as assistive technologies (screen readers, magnifiers, voice control)
// are shown it: a tree of nodes, each with a role, a name, a text, states, the actions it
// offers and where it was laid out. The frame records it while it lays itself out (the views
// say what each widget is as they draw it), only while something listens; the system's bridge
// (access_bridge.hpp) answers from the latest tree recorded and announces what changed between
// two of them (access_changes.hpp).
//
// A table's rows and a list's items are not nodes: a directory of a million entries would cost
// a million nodes a frame. The table or list node holds its items instead (AccessItems), and
// the bridge makes an object for an item only when asked for it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarvok::gui {

enum class AccessRole : std::uint8_t {
    Frame,      // the window
    Panel,      // a region holding others: a bar, a side panel, a section
    Heading,    // a title line
    Label,      // a line of text
    Button,     // a push button
    TextField,  // a one-line text field
    Table,      // rows of cells under column headers
    List,       // a list of items
    Dialog,     // a window floating over the others
    // Made by the bridges for a table's or list's items, never recorded.
    ColumnHeader,
    Row,
    Cell,
    ListItem,
};

// States, as bits.
using AccessStates = std::uint16_t;
namespace access_state {
inline constexpr AccessStates ENABLED = 1U << 0;
inline constexpr AccessStates FOCUSABLE = 1U << 1;
inline constexpr AccessStates FOCUSED = 1U << 2;
inline constexpr AccessStates SELECTABLE = 1U << 3;
inline constexpr AccessStates SELECTED = 1U << 4;
inline constexpr AccessStates EDITABLE = 1U << 5;
// Its text changes by itself (a scan's count and path): announced as it changes, politely
// (after what is being said), and no more than a few times a second.
inline constexpr AccessStates LIVE = 1U << 6;
// Whole in view; a table row scrolled away, for one, is not.
inline constexpr AccessStates SHOWING = 1U << 7;
}  // namespace access_state

// What an assistive technology may ask of a node, on behalf of its user.
enum class AccessAction : std::uint8_t {
    Click,    // a button: what a click does
    Select,   // a table row or list item: what a click on it does
    Enter,    // a directory's row or item: what a double click on it does
    Focus,    // give it the keyboard focus
    SetText,  // a text field: replace its text, as typing would
};
using AccessActions = std::uint8_t;
constexpr AccessActions action_bit(AccessAction action) {
    return static_cast<AccessActions>(1U << static_cast<unsigned>(action));
}

// A node's identity, the same from frame to frame for the same widget.
using AccessId = std::uint64_t;

// In points of the window, from its top left corner.
struct AccessRect {
    float min_x = 0.0f;
    float min_y = 0.0f;
    float max_x = 0.0f;
    float max_y = 0.0f;
    friend bool operator==(const AccessRect&, const AccessRect&) = default;
};

// The rows of a table or the items of a list. Read by the bridge on the window's thread
// between frames, for as long as the tree it came with is the latest; it must therefore own
// (or share) what it reads, never point into state a frame may free.
class AccessItems {
public:
    virtual ~AccessItems() = default;
    [[nodiscard]] virtual std::size_t count() const = 0;
    // Column `column` of item `item`: a table's cell texts, a list item's name in column 0.
    [[nodiscard]] virtual std::string text(std::size_t item, std::size_t column) const = 0;
    // Whether the item can be entered (a directory).
    [[nodiscard]] virtual bool enterable(std::size_t item) const = 0;
    // Where the item (`column` ALL) or one of its cells was laid out, when it is in view.
    static constexpr std::size_t ALL = SIZE_MAX;
    [[nodiscard]] virtual std::optional<AccessRect> bounds(std::size_t item,
                                                           std::size_t column) const = 0;
    // The items that may be in view, [first, last): the others have no bounds.
    [[nodiscard]] virtual std::pair<std::size_t, std::size_t> shown() const = 0;
    // Items of another identity are other items (another directory's); the same identity with
    // another count or selection, the same ones.
    [[nodiscard]] virtual const void* identity() const = 0;
};

struct AccessNode {
    static constexpr std::uint32_t NONE = UINT32_MAX;

    AccessId id = 0;
    AccessRole role = AccessRole::Panel;
    AccessStates states = 0;
    AccessActions actions = 0;
    std::uint8_t level = 0;  // a heading's: 1 the top
    std::uint32_t parent = NONE;
    std::uint32_t index_in_parent = 0;
    std::vector<std::uint32_t> children;
    // What a screen reader calls it: a button's words, a field's label, a label's text.
    std::string name;
    // Its text: a label's, a field's contents; empty for the rest.
    std::string text;
    AccessRect bounds;
    // A table's or list's, with a table's column titles and the selected item.
    std::shared_ptr<const AccessItems> items;
    std::vector<std::string> columns;
    std::optional<std::size_t> selected_item;

    [[nodiscard]] bool has(AccessStates state) const { return (states & state) == state; }
    [[nodiscard]] bool offers(AccessAction action) const {
        return (actions & action_bit(action)) != 0;
    }
};

// Where the window lies on the screen, for the bridges' screen coordinates: its top left corner
// in the system's units, and how many of them a point is.
struct AccessPlacement {
    float x = 0.0f;
    float y = 0.0f;
    float units_per_point = 1.0f;
    bool active = false;  // the window has the system's keyboard focus
    friend bool operator==(const AccessPlacement&, const AccessPlacement&) = default;
};

// One frame's nodes, the frame first and every node after its parent, children in the order
// they were laid out.
class AccessTree {
public:
    AccessTree();

    [[nodiscard]] std::span<const AccessNode> nodes() const { return nodes_; }
    [[nodiscard]] const AccessNode& node(std::uint32_t index) const { return nodes_[index]; }
    [[nodiscard]] const AccessNode& frame() const { return nodes_.front(); }
    [[nodiscard]] std::optional<std::uint32_t> find(AccessId id) const;
    // The node with the keyboard focus, if one has it.
    [[nodiscard]] std::optional<std::uint32_t> focused() const { return focused_; }

    AccessPlacement placement;

private:
    friend class AccessRecorder;
    std::vector<AccessNode> nodes_;
    std::unordered_map<AccessId, std::uint32_t> by_id_;
    std::optional<std::uint32_t> focused_;
};

// An assistive technology's request, taken from the bridge and handed to the next frame: the
// views act on it as on the mouse's or the keyboard's (access_recorder.hpp).
struct AccessRequest {
    AccessId target = 0;
    AccessAction action = AccessAction::Click;
    std::size_t item = 0;  // a table's row or a list's item, for Select and Enter
    std::string text;      // for SetText
};

// The identity of child `key` (its role, its key and how many siblings before it had both) of
// the node `parent`.
AccessId child_id(AccessId parent, AccessRole role, std::string_view key, std::uint32_t occurrence);

}  // namespace tarvok::gui
