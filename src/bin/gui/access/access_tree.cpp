/*
 * Computes node identities by hashing and sets up a tree that starts with its frame alone.
 * child_id() chains the parent's identity with a role, a key and an occurrence, so an identity
 * follows from the whole path down from the frame and nothing has to be remembered between frames.
 * The constructor also enters the frame in the index that find() reads.
 */
#include "access/access_tree.hpp"

namespace tarvok::gui {
namespace {

// FNV-1a: identities need to be stable and spread, not secret.
constexpr std::uint64_t FNV_OFFSET = 14695981039346656037ULL;
constexpr std::uint64_t FNV_PRIME = 1099511628211ULL;

// The cast keeps bytes of 0x80 and above from being sign-extended where char is signed, which
// would change the upper bits of the hash too.
std::uint64_t mix(std::uint64_t hash, std::string_view bytes) {
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= FNV_PRIME;
    }
    return hash;
}

// Takes the value's bytes lowest first by shifting, so the result does not depend on the machine's
// byte order.
std::uint64_t mix(std::uint64_t hash, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        hash ^= (value >> (8 * i)) & 0xFFu;
        hash *= FNV_PRIME;
    }
    return hash;
}

std::uint64_t role_and_key(AccessRole role, std::string_view key) {
    return mix(mix(FNV_OFFSET, static_cast<std::uint64_t>(role)), key);
}

}  // namespace

AccessId child_id(AccessId parent, AccessRole role, std::string_view key,
                  std::uint32_t occurrence) {
    return mix(mix(parent, role_and_key(role, key)), occurrence);
}

AccessTree::AccessTree() {
    AccessNode frame;
    frame.role = AccessRole::Frame;
    frame.id = child_id(0, AccessRole::Frame, {}, 0);
    frame.states = access_state::ENABLED | access_state::SHOWING;
    nodes_.push_back(std::move(frame));
    by_id_.emplace(nodes_.front().id, 0);
}

std::optional<std::uint32_t> AccessTree::find(AccessId id) const {
    const auto found = by_id_.find(id);
    if (found == by_id_.end()) return std::nullopt;
    return found->second;
}

}  // namespace tarvok::gui
