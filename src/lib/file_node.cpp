/*
 * Builds a scanned tree and totals and orders it. make_root starts the tree, insert_file and
 * insert_dir add entries by relative path, and compute_sizes must run before sort_by_size, which
 * orders directories by the totals stored there. These functions change children through mut(),
 * which first clones a list that another holder shares. Totalling, sorting and destruction keep
 * explicit stacks instead of recursing, so depth costs heap and not thread stack.
 */
#include "file_node.hpp"

#include <algorithm>
#include <utility>

#include "utf8.hpp"

namespace tarvok {

ChildList& ChildList::operator=(const ChildList& other) {
    if (this != &other) {
        auto keep = other.items_;  // `other` may live inside the list being released
        release();
        items_ = std::move(keep);
    }
    return *this;
}

ChildList& ChildList::operator=(ChildList&& other) noexcept {
    if (this != &other) {
        auto keep = std::move(other.items_);
        release();
        items_ = std::move(keep);
    }
    return *this;
}

ChildList::~ChildList() {
    release();
}

void ChildList::release() noexcept {
    if (!items_) return;
    // Take the grandchildren out of every list this holder is the last owner of before that
    // list dies, so no destructor ever recurses more than one level. A list still shared with
    // another holder is simply let go: its last owner runs this same loop.
    std::vector<std::shared_ptr<Vector>> pending;
    pending.push_back(std::move(items_));
    while (!pending.empty()) {
        std::shared_ptr<Vector> list = std::move(pending.back());
        pending.pop_back();
        if (list.use_count() != 1) continue;
        for (FileNode& child : *list) {
            // The moved-from child holds no list, so its own destructor returns at once when this
            // list dies.
            if (child.children.items_) pending.push_back(std::move(child.children.items_));
        }
    }
}

ChildList::Vector& ChildList::mut() {
    if (!items_) {
        items_ = std::make_shared<Vector>();
    } else if (items_.use_count() != 1) {
        // Copies the nodes but still shares each child's own list, so a write deep in the tree
        // clones one list per level on the way down.
        items_ = std::make_shared<Vector>(*items_);
    }
    return *items_;
}

NodePath NodePath::whole(std::string full_path) {
    NodePath p;
    p.text_ = std::make_shared<const std::string>(std::move(full_path));
    return p;
}

NodePath NodePath::under(std::shared_ptr<const std::string> parent_path) {
    NodePath p;
    p.text_ = std::move(parent_path);
    p.text_is_parent_ = true;
    return p;
}

std::string NodePath::str(std::string_view name) const {
    if (!text_) return {};
    return text_is_parent_ ? join_path(*text_, name) : *text_;
}

// A node made by under() joins its parent's text and its name here once; later calls return that
// same text and ignore `name`.
const std::shared_ptr<const std::string>& NodePath::as_parent(std::string_view name) {
    if (!text_ || text_is_parent_) {
        // str() has to run before the flag is cleared, as the flag makes it append the name.
        text_ = std::make_shared<const std::string>(str(name));
        text_is_parent_ = false;
    }
    return text_;
}

FileNode make_root(std::string_view scanned_path) {
    FileNode root;
    root.name = root_name(scanned_path);
    root.is_dir = true;
    root.path = NodePath::whole(std::string(scanned_path));
    return root;
}

FileNode& find_or_add_child(FileNode& parent, std::string_view name, bool as_file) {
    auto& list = parent.children.mut();
    for (FileNode& child : list) {
        if (child.name == name) return child;
    }
    FileNode child;
    child.name = std::string(name);
    child.is_dir = !as_file;
    child.path = NodePath::under(parent.path.as_parent(parent.name));
    // Growing the list may move its nodes, so references to earlier siblings do not outlive this
    // call.
    list.push_back(std::move(child));
    return list.back();
}

void insert_file(FileNode& root, std::string_view relative_path, std::uint64_t size) {
    const auto parts = split_components(relative_path);
    FileNode* current = &root;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        FileNode& child = find_or_add_child(*current, parts[i], last);
        if (last) {
            // A path given twice adds up, 5 and then 7 bytes making 12, and stops at the 64-bit
            // maximum.
            child.size = saturating_add(child.size, size);
            child.is_dir = false;
        } else {
            child.is_dir = true;
        }
        current = &child;
    }
}

void insert_dir(FileNode& root, std::string_view relative_path) {
    FileNode* current = &root;
    for (const std::string_view part : split_components(relative_path)) {
        FileNode& child = find_or_add_child(*current, part, false);
        child.is_dir = true;
        current = &child;
    }
}

std::uint64_t compute_sizes(FileNode& node) {
    if (!node.is_dir) return node.size;
    struct Frame {
        FileNode* node;
        std::size_t next;
        std::uint64_t total;
    };
    std::vector<Frame> stack{{&node, 0, 0}};
    while (true) {
        Frame& top = stack.back();
        if (top.next < top.node->children.size()) {
            // Only the first mut() on a list can clone it, so the node pointers on the stack stay
            // valid. The index advances before the push below, which may reallocate the stack and
            // leave `top` dangling.
            FileNode& child = top.node->children.mut()[top.next++];
            if (child.is_dir) {
                stack.push_back({&child, 0, 0});
            } else {
                top.total = saturating_add(top.total, child.size);
            }
            continue;
        }
        top.node->size = top.total;
        // Read before the pop ends the frame; files of 3 and 4 bytes then reach the parent's total
        // as 7.
        const std::uint64_t done = top.total;
        stack.pop_back();
        if (stack.empty()) return done;
        stack.back().total = saturating_add(stack.back().total, done);
    }
}

void sort_by_size(FileNode& node) {
    std::vector<FileNode*> pending{&node};
    while (!pending.empty()) {
        FileNode* current = pending.back();
        pending.pop_back();
        // Without this check mut() would allocate an empty list for each file.
        if (current->children.empty()) continue;
        auto& list = current->children.mut();
        if (list.size() >= 2) {
            std::stable_sort(list.begin(), list.end(),
                             [](const FileNode& a, const FileNode& b) { return a.size > b.size; });
        }
        // Pointers are taken only after the sort, which moves nodes between slots.
        for (FileNode& child : list) pending.push_back(&child);
    }
}

}  // namespace tarvok
