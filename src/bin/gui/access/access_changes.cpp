/*
 * Turns two successive trees into a list of changes, matching nodes by id because an index can
 * shift when nodes come and go. Removals and additions are collected first, then each present node
 * is compared with its earlier self, then focus and window activation. A live node's name and text
 * are instead compared with what was last told, which live_ carries from one call to the next.
 */
#include "access/access_changes.hpp"

#include <utility>

namespace tarvok::gui {
namespace {

using Kind = AccessChange::Kind;

AccessChange change(Kind kind, std::uint32_t node, std::string before = {},
                    AccessStates before_states = 0) {
    return {kind, node, before_states, std::move(before)};
}

// Two nodes without items count as the same; items on one side only count as a change.
bool other_items(const AccessNode& was, const AccessNode& is) {
    if (!was.items || !is.items) return was.items != is.items;
    return was.items->identity() != is.items->identity() || was.items->count() != is.items->count();
}

}  // namespace

void AccessAnnouncer::compare_live(const AccessNode& is, std::uint32_t index, double seconds,
                                   std::vector<AccessChange>& out) {
    // A live node met without an entry is only recorded: its present words become the baseline and
    // nothing is announced.
    const auto [at, first] = live_.try_emplace(is.id, Announced{is.name, is.text, seconds});
    Announced& told = at->second;
    if (first || seconds - told.at < interval_) return;
    const bool name = told.name != is.name;
    const bool text = told.text != is.text;
    if (!name && !text) return;
    // The exchange reports the words last told, not those of the frame before. With an interval of
    // 0.5 and "1" told at 10.0, "2" at 10.2 is held back and "3" at 10.5 gives one change from
    // "1".
    if (name) out.push_back(change(Kind::Name, index, std::exchange(told.name, is.name)));
    if (text) out.push_back(change(Kind::Text, index, std::exchange(told.text, is.text)));
    told.at = seconds;
}

void AccessAnnouncer::compare_node(const AccessNode& was, const AccessNode& is, std::uint32_t index,
                                   double seconds, std::vector<AccessChange>& out) {
    if (is.has(access_state::LIVE)) {
        compare_live(is, index, seconds, out);
    } else {
        if (was.name != is.name) out.push_back(change(Kind::Name, index, was.name));
        if (was.text != is.text) out.push_back(change(Kind::Text, index, was.text));
    }
    if (was.states != is.states) out.push_back(change(Kind::States, index, {}, was.states));
    if (other_items(was, is)) out.push_back(change(Kind::Items, index));
    if (was.selected_item != is.selected_item) out.push_back(change(Kind::Selection, index));
}

std::vector<AccessChange> AccessAnnouncer::compare(const AccessTree& before, const AccessTree& now,
                                                   double seconds) {
    std::vector<AccessChange> out;
    const auto nodes_before = before.nodes();
    const auto nodes_now = now.nodes();
    // Last first, so that siblings leave from the end and each index holds when it is told.
    for (std::size_t i = nodes_before.size(); i-- > 1;) {
        const AccessNode& was = nodes_before[i];
        // A node whose parent is gone too is skipped, as the entry for the topmost lost node
        // covers all below it.
        if (now.find(was.id) || !now.find(nodes_before[was.parent].id)) continue;
        out.push_back(change(Kind::Removed, static_cast<std::uint32_t>(i)));
    }
    for (std::size_t i = 1; i < nodes_now.size(); ++i) {
        const AccessNode& is = nodes_now[i];
        if (!before.find(is.id) && before.find(nodes_now[is.parent].id)) {
            out.push_back(change(Kind::Added, static_cast<std::uint32_t>(i)));
        }
    }
    // Live nodes no longer shown are forgotten; ones that stay are compared with what was told.
    std::unordered_map<AccessId, Announced> live;
    // The swap empties live_, so only entries moved back in the loop survive.
    live.swap(live_);
    for (std::size_t i = 0; i < nodes_now.size(); ++i) {
        const AccessNode& is = nodes_now[i];
        if (is.has(access_state::LIVE)) {
            if (auto told = live.find(is.id); told != live.end()) live_.insert(std::move(*told));
        }
        const auto was = before.find(is.id);
        const auto index = static_cast<std::uint32_t>(i);
        if (was) {
            compare_node(before.node(*was), is, index, seconds, out);
        } else if (is.has(access_state::LIVE)) {
            live_.insert_or_assign(is.id, Announced{is.name, is.text, seconds});
        }
    }
    const auto focused = now.focused();
    const auto focused_before = before.focused();
    // Ids are compared, as the same node may have another index in each tree. Losing the focus
    // altogether adds nothing.
    if (focused && (!focused_before || before.node(*focused_before).id != now.node(*focused).id)) {
        out.push_back(change(Kind::Focus, *focused));
    }
    if (before.placement.active != now.placement.active) out.push_back(change(Kind::Activation, 0));
    return out;
}

}  // namespace tarvok::gui
