#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "path_rules.hpp"

namespace tarvok {

struct FileNode;

// Children are shared between copies of a tree and cloned one level at a time on the first
// write, so copying a whole scanned tree for navigation costs O(1) while every holder still
// sees value semantics. Destruction is iterative: a chain of nested directories as deep as the
// file system allows must not exhaust a thread's stack.
class ChildList {
public:
    using Vector = std::vector<FileNode>;

    ChildList() = default;
    ChildList(const ChildList&) = default;
    ChildList(ChildList&&) noexcept = default;
    ChildList& operator=(const ChildList& other);
    ChildList& operator=(ChildList&& other) noexcept;
    ~ChildList();

    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] bool empty() const { return size() == 0; }
    [[nodiscard]] const FileNode& operator[](std::size_t i) const;
    [[nodiscard]] const FileNode* begin() const;
    [[nodiscard]] const FileNode* end() const;

    // The one way to change the list: detaches it from every other holder first.
    Vector& mut();

    // True when both lists are the very same shared storage (used by caches to recognise an
    // unchanged directory without comparing contents).
    [[nodiscard]] const void* identity() const { return items_.get(); }

    // Follows this storage without keeping it alive, so that a cache can tell whether the
    // list it recorded is still the one it is shown, even after the memory was reused.
    [[nodiscard]] std::weak_ptr<const Vector> watch() const { return items_; }

private:
    void release() noexcept;
    std::shared_ptr<Vector> items_;
};

// A node's full path is stored without repeating every ancestor per node: a directory holds
// its own full path as shared text that its children point to, a file holds its parent's and
// appends its name on demand.
class NodePath {
public:
    NodePath() = default;
    static NodePath whole(std::string full_path);
    static NodePath under(std::shared_ptr<const std::string> parent_path);

    // The full path of the node named `name` that holds this path.
    [[nodiscard]] std::string str(std::string_view name) const;

    // The node's own full path as shared text, creating it on first use, so that its children
    // can point to it.
    const std::shared_ptr<const std::string>& as_parent(std::string_view name);

private:
    std::shared_ptr<const std::string> text_;
    bool text_is_parent_ = false;
};

struct FileNode {
    std::string name;
    std::uint64_t size = 0;
    bool is_dir = false;
    ChildList children;
    NodePath path;

    [[nodiscard]] std::string path_text() const { return path.str(name); }
};

inline std::size_t ChildList::size() const {
    return items_ ? items_->size() : 0;
}
inline const FileNode& ChildList::operator[](std::size_t i) const {
    return (*items_)[i];
}
inline const FileNode* ChildList::begin() const {
    return items_ ? items_->data() : nullptr;
}
inline const FileNode* ChildList::end() const {
    return items_ ? items_->data() + items_->size() : nullptr;
}

FileNode make_root(std::string_view scanned_path);

void insert_file(FileNode& root, std::string_view relative_path, std::uint64_t size);
void insert_dir(FileNode& root, std::string_view relative_path);

std::uint64_t compute_sizes(FileNode& node);
void sort_by_size(FileNode& node);

// The child named `name` of `parent`, appended when missing (exact byte comparison, first match
// wins). New children are directories unless `as_file`.
FileNode& find_or_add_child(FileNode& parent, std::string_view name, bool as_file);

inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t sum = a + b;
    return sum < a ? UINT64_MAX : sum;
}

}  // namespace tarvok
