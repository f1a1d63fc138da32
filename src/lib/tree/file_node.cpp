/*
 * Builds a directory tree one path at a time, then totals and orders it. Each insertion walks down
 * from the root, finding or appending one node per path component; a list that has no directory
 * path yet gets it with the child added, and nodes derive their own paths from it. Sizes must be
 * totalled before sorting, since directories are inserted with size 0. Both passes keep an
 * explicit stack instead of recursing.
 */
#include "tree/file_node.hpp"

#include <utility>

#include "base/utf8.hpp"

namespace tarvok {

static_assert(sizeof(FileNode) == 32, "the memory layout above FileNode counts on 32 bytes");

FileNode& FileNode::operator=(const FileNode& other) {
    if (this != &other) *this = FileNode(other);  // copied first: `other` may be inside this node
    return *this;
}

FileNode& FileNode::operator=(FileNode&& other) {
    if (this == &other) return *this;
    // Both are taken out before anything here changes: `other` may sit inside this node's own
    // children, and replacing those can free it. So `children` is also assigned last, after the
    // size and flag are read.
    NodeName taken_name = std::move(other.name);
    ChildList taken_children = std::move(other.children);
    name = std::move(taken_name);
    size = other.size;
    is_dir = other.is_dir;
    children = std::move(taken_children);
    return *this;
}

const detail::ListBlock* FileNode::holder() const noexcept {
    if (slot_ == LOOSE) return nullptr;
    // The first node directly follows the header, so from slot 3 going back 3 nodes and then one
    // ListBlock reaches the block.
    return reinterpret_cast<const detail::ListBlock*>(this - slot_) - 1;
}

DirPath FileNode::path() const {
    if (const detail::ListBlock* block = holder()) return block->directory.child(name);
    // A loose node has no list to ask, but its children's block records the path of the directory
    // they are in, which is this node.
    if (children.block_ != nullptr) return children.block_->directory;
    return {};
}

// The root keeps the scanned path in its list, which it has from the start, children or not.
FileNode make_root(std::string_view scanned_path) {
    FileNode root;
    root.name = root_name(scanned_path);
    root.is_dir = true;
    root.children.mut().set_directory(DirPath::whole(scanned_path));
    return root;
}

FileNode& find_or_add_child(FileNode& parent, std::string_view name, bool as_file) {
    // Even a search that finds the name detaches a shared list, so the returned node is this
    // tree's own to change.
    for (FileNode& child : parent.children.mut()) {
        if (child.name == name) return child;
    }
    return add_child(parent, name, !as_file, 0);
}

FileNode& add_child(FileNode& parent, std::string_view name, bool is_dir, std::uint64_t size) {
    const ChildList::Editor list = parent.children.mut();
    if (!list.has_directory()) list.set_directory(parent.path());
    return list.append(name, is_dir, size);
}

void insert_file(FileNode& root, std::string_view relative_path, std::uint64_t size) {
    const auto parts = split_components(relative_path);
    FileNode* current = &root;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        FileNode& child = find_or_add_child(*current, parts[i], last);
        if (last) {
            child.size = saturating_add(child.size, size);
            child.is_dir = false;
        } else {
            child.is_dir = true;
        }
        // Stays valid: the next round grows the child's own list, not the one holding it.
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
            // The index moves on before the push below, which may reallocate the stack and leave
            // `top` dangling.
            FileNode& child = top.node->children.mut()[top.next++];
            if (child.is_dir) {
                stack.push_back({&child, 0, 0});
            } else {
                top.total = saturating_add(top.total, child.size);
            }
            continue;
        }
        top.node->size = top.total;
        const std::uint64_t done = top.total;
        stack.pop_back();
        if (stack.empty()) return done;
        stack.back().total = saturating_add(stack.back().total, done);
    }
}

void sort_by_size(FileNode& node) {
    ChildList::SortScratch scratch;
    std::vector<FileNode*> pending{&node};
    while (!pending.empty()) {
        FileNode* current = pending.back();
        pending.pop_back();
        if (current->children.empty()) continue;
        const ChildList::Editor list = current->children.mut();
        list.sort_by_size(scratch);
        // Collected only after the sort, which puts nodes in other slots.
        for (FileNode& child : list) pending.push_back(&child);
    }
}

}  // namespace tarvok
