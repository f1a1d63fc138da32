#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>

#include "tree/file_node.hpp"

namespace tarvok {

namespace detail {

// Lets a watch tell a dead list from a live one at the same address. Held by the list and by
// every watch of it.
struct WatchToken {
    std::atomic<std::uint32_t> refs{1};
    std::atomic<bool> alive{true};
};

}  // namespace detail

namespace {

using detail::ListBlock;
using detail::WatchToken;

constexpr std::size_t MIN_NODES = 4;
constexpr std::size_t MIN_NAME_BYTES = 64;
// Names within a page are read together whatever their order, so only a list whose names
// take more is laid out again after sorting.
constexpr std::size_t LAY_OUT_MIN_NAME_BYTES = 4096;

void unref(WatchToken* token) noexcept {
    if (token != nullptr && token->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete token;
}

// Whether `text` lies in the names kept in `block` (std::less orders any two pointers).
bool kept_in(const char* text, const ListBlock& block) {
    const std::less<const char*> before;
    return !before(text, block.names()) && before(text, block.names() + block.name_used);
}

// Where a name kept in `from` sits in `to`, which holds a copy of `from`'s name storage; names
// kept elsewhere are left as they are.
const char* moved_text(const char* text, const ListBlock& from, ListBlock& to) {
    return kept_in(text, from) ? to.names() + (text - from.names()) : text;
}

}  // namespace

ChildList::ChildList(const ChildList& other) noexcept : block_(other.block_) {
    if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
}

ChildList& ChildList::operator=(const ChildList& other) noexcept {
    // Taken before letting go: `other` may live inside the list being released.
    Block* keep = other.block_;
    if (keep) keep->refs.fetch_add(1, std::memory_order_relaxed);
    release(block_);
    block_ = keep;
    return *this;
}

ChildList& ChildList::operator=(ChildList&& other) noexcept {
    if (this != &other) {
        Block* keep = other.block_;
        other.block_ = nullptr;
        release(block_);
        block_ = keep;
    }
    return *this;
}

ChildList::Block* ChildList::allocate(std::size_t capacity, std::size_t name_capacity,
                                      BlockArena* arena) {
    const std::size_t bytes = sizeof(Block) + capacity * sizeof(FileNode) + name_capacity;
    void* raw = arena ? arena->allocate(bytes) : ::operator new(bytes);
    auto* block = new (raw) Block;
    block->capacity = static_cast<std::uint32_t>(capacity);
    block->name_capacity = name_capacity;
    block->arena = arena;
    return block;
}

// Frees a block whose nodes are already destroyed or moved out.
void ChildList::free_storage(Block* block) noexcept {
    if (WatchToken* token = block->token.load(std::memory_order_acquire)) {
        token->alive.store(false, std::memory_order_release);
        unref(token);
    }
    BlockArena* arena = block->arena;
    block->~Block();
    if (arena) {
        arena->release();
    } else {
        ::operator delete(block);
    }
}

// Lets go of one holder's share. A block whose last holder this is takes its nodes' blocks
// along, through a stack of blocks still to free: no destructor ever recurses more than one
// level. The stack takes no memory of its own, which may have run out: a dying block's names
// are read no more, so its name_used links it to the next.
void ChildList::release(Block* block) noexcept {
    if (block == nullptr || block->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    const auto push = [](Block* dying, Block* below) {
        dying->name_used = reinterpret_cast<std::uintptr_t>(below);
        return dying;
    };
    Block* pending = push(block, nullptr);
    while (pending != nullptr) {
        Block* dying = pending;
        pending = reinterpret_cast<Block*>(dying->name_used);
        FileNode* nodes = dying->nodes();
        for (std::uint32_t i = 0; i < dying->size; ++i) {
            Block* below = std::exchange(nodes[i].children.block_, nullptr);
            if (below && below->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                pending = push(below, pending);
            }
            nodes[i].~FileNode();
        }
        free_storage(dying);
    }
}

// A private copy of `from` for a holder about to write: the same names at the same offsets,
// each node's children shared with the original.
ChildList::Block* ChildList::clone(const Block& from) {
    Block* to = allocate(from.size, from.name_used, nullptr);
    std::memcpy(to->names(), from.names(), from.name_used);
    to->name_used = from.name_used;
    to->directory = from.directory;
    FileNode* nodes = to->nodes();
    for (std::uint32_t i = 0; i < from.size; ++i) {
        const FileNode& source = from.nodes()[i];
        FileNode* node = new (nodes + i) FileNode;
        if (source.name.owned()) {
            node->name = source.name;
        } else {
            node->name.text_ = moved_text(source.name.text_, from, *to);
        }
        node->size = source.size;
        node->children = source.children;
        node->is_dir = source.is_dir;
        node->slot_ = i;
        to->size = i + 1;
    }
    return to;
}

// Moves a node to an empty one without copying its name, which stays where it was kept.
void ChildList::relocate(FileNode& to, FileNode& from) noexcept {
    to.name.text_ = std::exchange(from.name.text_, nullptr);
    to.size = from.size;
    to.children.block_ = std::exchange(from.children.block_, nullptr);
    to.is_dir = from.is_dir;
}

// Room for `more_nodes` and `more_name_bytes` beyond what the list holds: exactly that much
// when `exact`, else at least double, so that appending one at a time stays linear.
void ChildList::grow(std::size_t more_nodes, std::size_t more_name_bytes, bool exact,
                     BlockArena* arena) {
    Block* from = block_;
    if (from == nullptr) {
        block_ = exact ? allocate(more_nodes, more_name_bytes, arena)
                       : allocate(std::max(more_nodes, MIN_NODES),
                                  std::max(more_name_bytes, MIN_NAME_BYTES), arena);
        return;
    }
    const std::size_t nodes = from->size + more_nodes;
    const std::size_t name_bytes = from->name_used + more_name_bytes;
    const bool nodes_fit = nodes <= from->capacity;
    const bool names_fit = name_bytes <= from->name_capacity;
    if (nodes_fit && names_fit) return;
    const std::size_t capacity = nodes_fit ? from->capacity
                                 : exact   ? nodes
                                           : std::max(nodes, 2 * std::size_t{from->capacity});
    const std::size_t name_capacity = names_fit ? from->name_capacity
                                      : exact   ? name_bytes
                                                : std::max(name_bytes, 2 * from->name_capacity);
    Block* to = allocate(capacity, name_capacity, arena);
    std::memcpy(to->names(), from->names(), from->name_used);
    to->name_used = from->name_used;
    to->directory = std::move(from->directory);
    to->size = from->size;
    for (std::uint32_t i = 0; i < from->size; ++i) {
        FileNode& source = from->nodes()[i];
        FileNode* node = new (to->nodes() + i) FileNode;
        const char* text = source.name.text_;
        relocate(*node, source);
        node->name.text_ = moved_text(text, *from, *to);
        node->slot_ = i;
        source.~FileNode();
    }
    from->size = 0;
    free_storage(from);
    block_ = to;
}

ChildList::Editor ChildList::mut() {
    if (block_ && block_->refs.load(std::memory_order_acquire) != 1) {
        Block* own = clone(*block_);
        release(block_);
        block_ = own;
    }
    return Editor(*this);
}

std::string ChildList::directory_path() const {
    return block_ ? block_->directory.text() : std::string();
}

ChildList::Watch ChildList::watch() const {
    Watch watch;
    if (block_ == nullptr) return watch;
    WatchToken* token = block_->token.load(std::memory_order_acquire);
    if (token == nullptr) {
        auto* fresh = new WatchToken;
        if (block_->token.compare_exchange_strong(token, fresh, std::memory_order_acq_rel)) {
            token = fresh;
        } else {
            delete fresh;  // another watcher was first
        }
    }
    token->refs.fetch_add(1, std::memory_order_relaxed);
    watch.token_ = token;
    watch.identity_ = block_;
    return watch;
}

void ChildList::Editor::reserve(std::size_t nodes, std::size_t name_bytes,
                                BlockArena* arena) const {
    list_->grow(nodes, name_bytes, true, arena);
}

void ChildList::Editor::push_back(FileNode node) const {
    list_->grow(1, 0, false);
    Block* block = list_->block_;
    FileNode* placed = new (block->nodes() + block->size) FileNode(std::move(node));
    placed->slot_ = block->size++;
}

FileNode& ChildList::Editor::emplace_back() const {
    push_back(FileNode());
    return back();
}

FileNode& ChildList::Editor::append(std::string_view name, bool is_dir, std::uint64_t size) const {
    const std::size_t stored = name.empty() ? 0 : NodeName::stored_size(name.size());
    Block* block = list_->block_;
    if (block == nullptr || block->size == block->capacity ||
        block->name_used + stored > block->name_capacity) {
        list_->grow(1, stored, false);
        block = list_->block_;
    }
    FileNode* node = new (block->nodes() + block->size) FileNode;
    if (stored != 0) {
        node->name.text_ = NodeName::store(block->names() + block->name_used, name);
        block->name_used += stored;
    }
    node->size = size;
    node->is_dir = is_dir;
    node->slot_ = block->size++;
    return *node;
}

void ChildList::Editor::pop_back() const {
    Block* block = list_->block_;
    block->nodes()[--block->size].~FileNode();
}

void ChildList::Editor::clear() const {
    while (!empty()) pop_back();
}

void ChildList::Editor::sort_by_size(SortScratch& scratch) const {
    const std::size_t n = size();
    if (n < 2) return;
    FileNode* nodes = begin();
    std::vector<std::pair<std::uint64_t, std::uint32_t>>& order = scratch.order;
    order.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) order[i] = {nodes[i].size, i};
    // Ties broken by position: the same order a stable sort gives, from any sort.
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    // Each cycle of the permutation moves through one spare node; a done place points to itself.
    bool moved = false;
    for (std::uint32_t start = 0; start < n; ++start) {
        if (order[start].second == start) continue;
        moved = true;
        FileNode spare;
        relocate(spare, nodes[start]);
        std::uint32_t to = start;
        while (true) {
            const std::uint32_t from = std::exchange(order[to].second, to);
            if (from == start) {
                relocate(nodes[to], spare);
                break;
            }
            relocate(nodes[to], nodes[from]);
            to = from;
        }
    }
    if (moved && list_->block_->name_used > LAY_OUT_MIN_NAME_BYTES)
        lay_out_names(*list_->block_, scratch.names);
}

// Rewrites the names kept in `block` in the order of its nodes: whoever reads a list in order,
// as every view does, then reads its names in order too instead of all over the block.
void ChildList::lay_out_names(Block& block, std::vector<char>& scratch) {
    if (block.name_used == 0) return;
    char* area = block.names();
    scratch.resize(block.name_used);
    std::size_t used = 0;
    FileNode* nodes = block.nodes();
    for (std::uint32_t i = 0; i < block.size; ++i) {
        NodeName& name = nodes[i].name;
        if (!kept_in(name.text_, block)) continue;
        const std::size_t length = name.size();
        const std::size_t header = NodeName::stored_size(length) - length;
        std::memcpy(scratch.data() + used, name.text_ - header, header + length);
        name.text_ = area + used + header;
        used += header + length;
    }
    std::memcpy(area, scratch.data(), used);
    block.name_used = used;
}

void ChildList::Editor::set_directory(DirPath path) const {
    list_->grow(0, 0, true);
    list_->block_->directory = std::move(path);
}

bool ChildList::Editor::has_directory() const noexcept {
    return list_->block_ != nullptr && list_->block_->directory.known();
}

ChildList::Watch::Watch(const Watch& other) noexcept
    : token_(other.token_), identity_(other.identity_) {
    if (token_) token_->refs.fetch_add(1, std::memory_order_relaxed);
}

ChildList::Watch& ChildList::Watch::operator=(const Watch& other) noexcept {
    if (other.token_) other.token_->refs.fetch_add(1, std::memory_order_relaxed);
    unref(token_);
    token_ = other.token_;
    identity_ = other.identity_;
    return *this;
}

ChildList::Watch::~Watch() {
    unref(token_);
}

bool ChildList::Watch::expired() const noexcept {
    return token_ == nullptr || !token_->alive.load(std::memory_order_acquire);
}

bool ChildList::Watch::watches(const ChildList& list) const noexcept {
    return !expired() && list.identity() == identity_;
}

}  // namespace tarvok
