#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "access/access_tree.hpp"

namespace tarvok::gui {

// Records one frame's AccessTree while the frame lays itself out, and tells each node what was
// asked of it since the tree before. Used on the window's thread, each frame in this order:
// begin() with the requests taken from the bridge, before the layout; while laying out, open()
// and close() around each container and add() for each leaf, in the order they are laid out;
// finish() after the layout, which hands the tree over.
//
// Names and texts are made valid UTF-8 on the way in. A node's identity is its parent's with its
// role and key, and, for the second node of that role and key among its siblings and after, how
// many came before: a view gives a key that stays while the text changes (a count, a path), or
// none, and then a label is known by its place among its siblings.
class AccessRecorder {
public:
    // Starts a tree whose frame, named `title`, covers `window`.
    void begin(std::string_view title, AccessRect window, std::vector<AccessRequest> requests);
    [[nodiscard]] bool recording() const { return recording_; }

    // A container, the last child of the one open; what is added until its close() goes in it.
    AccessId open(AccessNode node, std::string_view key = {});
    void close();
    AccessId add(AccessNode node, std::string_view key = {});

    // While muted, leaves are not recorded: what a widget draws that the tree shows otherwise
    // (a table's cells, which are its items) or not at all (a tooltip).
    void mute() { ++muted_; }
    void unmute() { --muted_; }

    // The request of kind `action` made of `id` since the last frame, if there is one.
    [[nodiscard]] const AccessRequest* asked(AccessId id, AccessAction action) const;

    AccessTree finish();

private:
    struct Open {
        std::uint32_t node;
        // (role and key, as child_id of no parent, how many siblings had them)
        std::vector<std::pair<std::uint64_t, std::uint32_t>> seen;
    };
    std::uint32_t place(AccessNode node, std::string_view key);

    bool recording_ = false;
    int muted_ = 0;
    AccessTree tree_;
    std::vector<Open> open_;
    std::vector<AccessRequest> requests_;
};

}  // namespace tarvok::gui
