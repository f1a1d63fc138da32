/*
 * Keeps directory paths as reference-counted links, each holding one name and one reference to its
 * parent. child adds a link in front of the chain, text walks the chain up and joins the names
 * from the top down, and release takes apart the part that no one holds any more.
 */
#include "tree/dir_path.hpp"

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "base/path_rules.hpp"

namespace tarvok {

struct DirPath::Link {
    std::atomic<std::uint32_t> refs{1};
    std::uint32_t length = 0;
    Link* parent = nullptr;  // null for the scanned path, which is whole

    [[nodiscard]] std::string_view text() const {
        return {reinterpret_cast<const char*>(this + 1), length};
    }
    static Link* make(std::string_view text, Link* parent) {
        // The name's bytes sit right behind the Link in one allocation, where text() reads them;
        // there is no terminator, so length alone bounds them.
        void* raw = ::operator new(sizeof(Link) + text.size());
        auto* link = new (raw) Link;
        link->length = static_cast<std::uint32_t>(text.size());
        link->parent = parent;
        std::memcpy(static_cast<char*>(raw) + sizeof(Link), text.data(), text.size());
        return link;
    }
};

DirPath::DirPath(const DirPath& other) noexcept : link_(other.link_) {
    if (link_) link_->refs.fetch_add(1, std::memory_order_relaxed);
}

DirPath& DirPath::operator=(const DirPath& other) noexcept {
    // Counted before the release, so that assigning a path to itself cannot free the link it is
    // about to keep.
    if (other.link_) other.link_->refs.fetch_add(1, std::memory_order_relaxed);
    release(link_);
    link_ = other.link_;
    return *this;
}

DirPath& DirPath::operator=(DirPath&& other) noexcept {
    if (this != &other) {
        release(link_);
        link_ = other.link_;
        other.link_ = nullptr;
    }
    return *this;
}

DirPath DirPath::whole(std::string_view text) {
    DirPath path;
    path.link_ = Link::make(text, nullptr);
    return path;
}

DirPath DirPath::child(std::string_view name) const {
    DirPath path;
    if (!link_) return path;
    // This reference belongs to the new link, not to this DirPath; release drops it when the new
    // link dies.
    link_->refs.fetch_add(1, std::memory_order_relaxed);
    path.link_ = Link::make(name, link_);
    return path;
}

std::string DirPath::text(OsRules rules) const {
    std::vector<const Link*> chain;
    std::size_t bytes = 0;
    for (const Link* link = link_; link != nullptr; link = link->parent) {
        chain.push_back(link);
        // One byte more per name leaves room for a separator: /home, user and docs reserve 6 + 5 +
        // 5 = 16.
        bytes += link->length + 1;
    }
    std::string out;
    out.reserve(bytes);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        append_path_name(out, (*it)->text(), rules);
    }
    return out;
}

// A loop, not a recursion: a chain of links is as deep as the deepest directory.
void DirPath::release(Link* link) noexcept {
    // A link that reaches zero gives up its hold on its parent, so the next round drops that one;
    // the walk ends at the first link still held elsewhere. The parent is read before the link's
    // memory is freed.
    while (link != nullptr && link->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        Link* parent = link->parent;
        link->~Link();
        ::operator delete(link);
        link = parent;
    }
}

}  // namespace tarvok
