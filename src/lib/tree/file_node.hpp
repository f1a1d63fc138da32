#pragma once

// Memory layout of a tree
//
// FileNode is 32 bytes: its name (one pointer), its size, its children (one pointer), is_dir and
// its slot in the list that holds it. A directory's children live in one block of their own:
//
//     [ header 56 B | FileNode x capacity | names: a length byte (5 from 128 bytes) + text ... ]
//
// The header holds a reference count, the counts, the directory's own path and a watch token
// for caches. A scan allocates each block once, at the directory's size, from an arena of whole
// pages of the thread that builds it (one per walking thread), which goes back to the system
// when its last block is freed; blocks made or grown outside a scan come from the heap. Blocks
// are shared between copies of a tree and cloned, one level at a time, on the first write, so
// copying a whole tree for navigation is O(1).
//
// A node's name is kept in the block that holds the node; where the names take more than a
// page they are put in the nodes' order once sorted, so reading a stretch of a long list reads
// a stretch of its names. A name assigned later, or one of a node copied out, has a heap block
// of its own. No node stores its path: the block knows its directory's path (DirPath, the
// directory's name linked to its parent's), and a node's slot leads to its block, so the path
// is put together on demand. A file or an empty directory has no block at all. Freeing a tree
// frees one block per directory, walking them with an explicit stack so a deep chain never
// recurses.
//
// About 58 bytes a node on a scanned home-like tree: 32 for the node, its name with one length
// byte, and per directory the header and a path link.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/path_rules.hpp"
#include "tree/block_arena.hpp"
#include "tree/dir_path.hpp"
#include "tree/node_name.hpp"

namespace tarvok {

struct FileNode;

namespace detail {
struct ListBlock;
struct WatchToken;
}  // namespace detail

// Children are shared between copies of a tree and cloned one level at a time on the first
// write, so copying a whole scanned tree for navigation costs O(1) while every holder still
// sees value semantics. Destruction is iterative: a chain of nested directories as deep as the
// file system allows must not exhaust a thread's stack.
class ChildList {
public:
    class Editor;
    class Watch;
    // Reused from one sort to the next.
    struct SortScratch {
        std::vector<std::pair<std::uint64_t, std::uint32_t>> order;
        std::vector<char> names;
    };

    ChildList() = default;
    ChildList(const ChildList& other) noexcept;
    ChildList(ChildList&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    ChildList& operator=(const ChildList& other) noexcept;
    ChildList& operator=(ChildList&& other) noexcept;
    ~ChildList() { release(block_); }

    [[nodiscard]] std::size_t size() const noexcept;
    [[nodiscard]] bool empty() const noexcept { return size() == 0; }
    [[nodiscard]] const FileNode& operator[](std::size_t i) const noexcept;
    [[nodiscard]] const FileNode* begin() const noexcept;
    [[nodiscard]] const FileNode* end() const noexcept;

    // The one way to change the list: detaches it from every other holder first.
    Editor mut();

    // The full path of the directory these are the children of, when it is known.
    [[nodiscard]] std::string directory_path() const;

    // True when both lists are the very same shared storage (used by caches to recognise an
    // unchanged directory without comparing contents).
    [[nodiscard]] const void* identity() const noexcept { return block_; }

    // Follows this storage without keeping it alive, so that a cache can tell whether the
    // list it recorded is still the one it is shown, even after the memory was reused.
    [[nodiscard]] Watch watch() const;

private:
    friend struct FileNode;
    using Block = detail::ListBlock;

    static void release(Block* block) noexcept;
    static Block* allocate(std::size_t capacity, std::size_t name_capacity, BlockArena* arena);
    static void free_storage(Block* block) noexcept;
    static Block* clone(const Block& from);
    static void relocate(FileNode& to, FileNode& from) noexcept;
    static void lay_out_names(Block& block, std::vector<char>& scratch);
    void grow(std::size_t more_nodes, std::size_t more_name_bytes, bool exact,
              BlockArena* arena = nullptr);

    Block* block_ = nullptr;
};

struct FileNode {
    NodeName name;
    std::uint64_t size = 0;
    ChildList children;
    bool is_dir = false;

    FileNode() = default;
    // A copy stands on its own: it is in no list until it is put in one.
    FileNode(const FileNode& other)
        : name(other.name), size(other.size), children(other.children), is_dir(other.is_dir) {}
    // As its name's, a move may allocate (NodeName).
    FileNode(FileNode&& other)
        : name(std::move(other.name)),
          size(other.size),
          children(std::move(other.children)),
          is_dir(other.is_dir) {}
    // Assignment keeps the node where it is.
    FileNode& operator=(const FileNode& other);
    FileNode& operator=(FileNode&& other);
    ~FileNode() = default;

    // The node's full path: its directory's path joined with its name. Known for every node
    // of a tree below a root made by make_root, and for a directory with children copied out
    // on its own; unknown (empty) for a file or an empty directory copied out of its tree.
    [[nodiscard]] DirPath path() const;
    [[nodiscard]] std::string path_text() const { return path().text(); }

private:
    friend class ChildList;
    static constexpr std::uint32_t LOOSE = UINT32_MAX;  // in no list

    [[nodiscard]] const detail::ListBlock* holder() const noexcept;

    std::uint32_t slot_ = LOOSE;  // position in the block that holds this node
};

namespace detail {

struct ListBlock {
    std::atomic<std::uint32_t> refs{1};
    std::uint32_t size = 0;
    std::uint32_t capacity = 0;
    std::size_t name_used = 0;
    std::size_t name_capacity = 0;
    DirPath directory;
    std::atomic<WatchToken*> token{nullptr};
    BlockArena* arena = nullptr;  // where the block was allocated, if not on the heap

    [[nodiscard]] FileNode* nodes() noexcept { return reinterpret_cast<FileNode*>(this + 1); }
    [[nodiscard]] const FileNode* nodes() const noexcept {
        return reinterpret_cast<const FileNode*>(this + 1);
    }
    [[nodiscard]] char* names() noexcept { return reinterpret_cast<char*>(nodes() + capacity); }
    [[nodiscard]] const char* names() const noexcept {
        return reinterpret_cast<const char*>(nodes() + capacity);
    }
};

}  // namespace detail

inline std::size_t ChildList::size() const noexcept {
    return block_ ? block_->size : 0;
}
inline const FileNode& ChildList::operator[](std::size_t i) const noexcept {
    return block_->nodes()[i];
}
inline const FileNode* ChildList::begin() const noexcept {
    return block_ ? block_->nodes() : nullptr;
}
inline const FileNode* ChildList::end() const noexcept {
    return begin() + size();
}

// Changes a list that no one else holds; see ChildList::mut. Pointers and references to its
// nodes stay valid until the list grows.
class ChildList::Editor {
public:
    [[nodiscard]] std::size_t size() const noexcept { return list_->size(); }
    [[nodiscard]] bool empty() const noexcept { return size() == 0; }
    [[nodiscard]] FileNode& operator[](std::size_t i) const noexcept {
        return list_->block_->nodes()[i];
    }
    [[nodiscard]] FileNode* begin() const noexcept {
        return list_->block_ ? list_->block_->nodes() : nullptr;
    }
    [[nodiscard]] FileNode* end() const noexcept { return begin() + size(); }
    [[nodiscard]] FileNode& back() const noexcept { return (*this)[size() - 1]; }

    // Room for `nodes` more nodes and `name_bytes` more bytes of names kept in the list, taken
    // from `arena` when given.
    void reserve(std::size_t nodes, std::size_t name_bytes = 0, BlockArena* arena = nullptr) const;
    void push_back(FileNode node) const;
    FileNode& emplace_back() const;
    // Appends a node whose name is kept in the list's own storage.
    FileNode& append(std::string_view name, bool is_dir, std::uint64_t size) const;
    void pop_back() const;
    void clear() const;

    // Orders the nodes largest first, equal sizes in their present order; in a list whose names
    // take more than a page, lays the names kept in it out in the same order too.
    void sort_by_size(SortScratch& scratch) const;

    // Sets the path of the directory the list belongs to.
    void set_directory(DirPath path) const;
    [[nodiscard]] bool has_directory() const noexcept;

private:
    friend class ChildList;
    explicit Editor(ChildList& list) : list_(&list) {}
    ChildList* list_;
};

// A record of a list's identity that does not keep the list alive.
class ChildList::Watch {
public:
    Watch() = default;
    Watch(const Watch& other) noexcept;
    Watch& operator=(const Watch& other) noexcept;
    ~Watch();

    // Whether the watched storage is gone.
    [[nodiscard]] bool expired() const noexcept;
    // Whether `list` is the watched storage, still alive.
    [[nodiscard]] bool watches(const ChildList& list) const noexcept;

private:
    friend class ChildList;
    detail::WatchToken* token_ = nullptr;
    const void* identity_ = nullptr;
};

FileNode make_root(std::string_view scanned_path);

void insert_file(FileNode& root, std::string_view relative_path, std::uint64_t size);
void insert_dir(FileNode& root, std::string_view relative_path);

std::uint64_t compute_sizes(FileNode& node);
void sort_by_size(FileNode& node);

// The child named `name` of `parent`, appended when missing (exact byte comparison, first match
// wins). New children are directories unless `as_file`.
FileNode& find_or_add_child(FileNode& parent, std::string_view name, bool as_file);

// Appends the child `name` of `parent` without looking for one of that name first: for callers
// that know the name is new.
FileNode& add_child(FileNode& parent, std::string_view name, bool is_dir, std::uint64_t size);

inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t sum = a + b;
    return sum < a ? UINT64_MAX : sum;
}

// The sizes of `nodes` added up with saturating_add.
inline std::uint64_t total_size(std::span<const FileNode> nodes) {
    std::uint64_t total = 0;
    for (const FileNode& node : nodes) total = saturating_add(total, node.size);
    return total;
}

}  // namespace tarvok
