#include "access/access_recorder.hpp"

#include <algorithm>

#include "base/utf8.hpp"

namespace tarvok::gui {

void AccessRecorder::begin(std::string_view title, AccessRect window,
                           std::vector<AccessRequest> requests) {
    tree_ = AccessTree{};
    tree_.nodes_.front().name = title;
    tree_.nodes_.front().bounds = window;
    open_.assign(1, Open{0, {}});
    requests_ = std::move(requests);
    recording_ = true;
}

std::uint32_t AccessRecorder::place(AccessNode node, std::string_view key) {
    // The bus and UI Automation carry Unicode text only; a name read from the disk may not be.
    for (std::string* text : {&node.name, &node.text}) {
        if (!is_valid_utf8(*text)) *text = to_utf8_lossy(*text);
    }
    Open& parent = open_.back();
    const std::uint64_t kind = child_id(0, node.role, key, 0);
    auto seen = std::find_if(parent.seen.begin(), parent.seen.end(),
                             [&](const auto& entry) { return entry.first == kind; });
    if (seen == parent.seen.end()) seen = parent.seen.insert(parent.seen.end(), {kind, 0});
    AccessNode& container = tree_.nodes_[parent.node];
    node.id = child_id(container.id, node.role, key, seen->second++);
    node.parent = parent.node;
    node.index_in_parent = static_cast<std::uint32_t>(container.children.size());
    const auto index = static_cast<std::uint32_t>(tree_.nodes_.size());
    tree_.nodes_[parent.node].children.push_back(index);
    // Two widgets of one identity (a view that gave two the same key) keep the first's.
    tree_.by_id_.emplace(node.id, index);
    if (node.has(access_state::FOCUSED)) tree_.focused_ = index;
    tree_.nodes_.push_back(std::move(node));
    return index;
}

AccessId AccessRecorder::open(AccessNode node, std::string_view key) {
    const std::uint32_t index = place(std::move(node), key);
    open_.push_back(Open{index, {}});
    return tree_.nodes_[index].id;
}

void AccessRecorder::close() {
    // The frame stays open: a view that closes once too often cannot unbalance the rest.
    if (open_.size() > 1) open_.pop_back();
}

AccessId AccessRecorder::add(AccessNode node, std::string_view key) {
    if (muted_ > 0) return 0;
    return tree_.nodes_[place(std::move(node), key)].id;
}

const AccessRequest* AccessRecorder::asked(AccessId id, AccessAction action) const {
    const auto found = std::find_if(requests_.begin(), requests_.end(), [&](const auto& r) {
        return r.target == id && r.action == action;
    });
    return found != requests_.end() ? &*found : nullptr;
}

AccessTree AccessRecorder::finish() {
    recording_ = false;
    muted_ = 0;
    open_.clear();
    requests_.clear();
    return std::exchange(tree_, AccessTree{});
}

}  // namespace tarvok::gui
