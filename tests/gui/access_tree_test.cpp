/*
 * Builds small accessible trees by hand and checks two things: that AccessRecorder knows a widget
 * again in a later frame and hands it what was asked of it, and that AccessAnnouncer turns two
 * trees into the list of changes between them. A test fills a Screen, record() plays it through a
 * new recorder into a Recorded, and two such trees go to compare() with a time given by hand, so
 * no test waits. As no recorder is shared between recordings, ids that match come from keys and
 * places alone. An announcer does remember earlier calls, so a test feeds it its steps in order of
 * time.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "access/access_changes.hpp"
#include "access/access_recorder.hpp"

namespace {

using namespace tarvok::gui;
using Kind = AccessChange::Kind;

AccessNode node(AccessRole role, std::string name, AccessStates states = access_state::ENABLED) {
    AccessNode n;
    n.role = role;
    // Copied before the next line moves `name` away. Text and name start out equal, which is why a
    // changed label is later told as two changes, Name and Text.
    n.text = name;
    n.name = std::move(name);
    n.states = states;
    return n;
}

// Items of a fixed count and identity, for the announcer's sake.
struct FixedItems final : AccessItems {
    FixedItems(const void* id, std::size_t n) : identity_(id), count_(n) {}
    [[nodiscard]] std::size_t count() const override { return count_; }
    [[nodiscard]] std::string text(std::size_t item, std::size_t) const override {
        return std::to_string(item);
    }
    [[nodiscard]] bool enterable(std::size_t) const override { return false; }
    [[nodiscard]] std::optional<AccessRect> bounds(std::size_t, std::size_t) const override {
        return std::nullopt;
    }
    [[nodiscard]] std::pair<std::size_t, std::size_t> shown() const override { return {0, 0}; }
    [[nodiscard]] const void* identity() const override { return identity_; }
    // Only an address to compare: nothing here reads through it.
    const void* identity_;
    std::size_t count_;
};

// A screen as the views record it: a bar with buttons, a panel of labels, a table.
struct Screen {
    // The live text's test counts on this starting value as the first text told.
    std::string count = "Files scanned: 0";
    bool start_enabled = true;
    bool table_focused = false;
    bool details = true;
    // Null unless a test sets it, so most tests record a table without items.
    std::shared_ptr<const AccessItems> rows;
    std::optional<std::size_t> selected;
    bool window_active = true;
};

// A finished tree with the ids of the nodes the tests follow. An id is not an index: find() turns
// it into one for node().
struct Recorded {
    AccessTree tree;
    AccessId start = 0;
    AccessId table = 0;
    AccessId count = 0;
};

// Each open() needs its close() before the next sibling panel starts, since the nesting of these
// calls is the nesting of the tree.
Recorded record(const Screen& s, std::vector<AccessRequest> requests = {}) {
    AccessRecorder r;
    r.begin("tarvok-scan", {0, 0, 1000, 700}, std::move(requests));
    Recorded out;
    r.open(node(AccessRole::Panel, "top_bar"), "top_bar");
    r.add(node(AccessRole::Heading, "tarvok-scan GUI"));
    AccessNode start = node(AccessRole::Button, "Start Scan",
                            s.start_enabled ? access_state::ENABLED : AccessStates{0});
    out.start = r.add(std::move(start), "Start Scan");
    r.close();
    r.open(node(AccessRole::Panel, "central"), "central");
    AccessNode count = node(AccessRole::Label, s.count, access_state::ENABLED | access_state::LIVE);
    out.count = r.add(std::move(count), "count");
    if (s.details) {
        r.open(node(AccessRole::Panel, "details"), "details");
        r.add(node(AccessRole::Label, "Name: a"));
        r.add(node(AccessRole::Label, "Name: a"));  // the same text twice: two labels
        r.close();
    }
    AccessNode table = node(AccessRole::Table, "Tree View");
    table.items = s.rows;
    table.selected_item = s.selected;
    if (s.table_focused) table.states |= access_state::FOCUSED;
    // The key keeps this the same node when the details are left out and it moves from third child
    // to second. Otherwise hiding the details would also tell of a table gone and another come.
    out.table = r.add(std::move(table), "table");
    r.close();
    out.tree = r.finish();
    // Set on the finished tree, as nothing handed to the recorder above says whether the window is
    // active.
    out.tree.placement.active = s.window_active;
    return out;
}

// Keeps order and repeats, so comparing the result also checks how many changes came and in which
// order.
std::vector<Kind> kinds(const std::vector<AccessChange>& changes) {
    std::vector<Kind> out;
    for (const AccessChange& c : changes) out.push_back(c.kind);
    return out;
}

TEST(AccessRecorder, KnowsAWidgetFromFrameToFrameByItsKeyOrPlace) {
    Screen s;
    const Recorded first = record(s);
    s.count = "Files scanned: 12";
    s.start_enabled = false;
    const Recorded second = record(s);
    // The same widgets under changed texts and states.
    EXPECT_EQ(first.start, second.start);
    EXPECT_EQ(first.count, second.count);
    const AccessTree& t = second.tree;
    ASSERT_EQ(t.frame().children.size(), 2u);
    EXPECT_EQ(t.frame().name, "tarvok-scan");
    EXPECT_EQ(t.node(*t.find(second.count)).name, "Files scanned: 12");
    // Two labels with one text are two nodes, each known by its place.
    const std::uint32_t details_at = t.node(t.frame().children[1]).children[1];
    // Reached by position: the frame's second child is the central panel, whose second child,
    // after the count, is the details panel.
    const AccessNode& details = t.node(details_at);
    ASSERT_EQ(details.children.size(), 2u);
    EXPECT_NE(t.node(details.children[0]).id, t.node(details.children[1]).id);
    EXPECT_EQ(t.node(details.children[1]).index_in_parent, 1u);
    EXPECT_EQ(t.node(details.children[1]).parent, details_at);
    // Every node is found by its identity, and after its parent.
    for (std::uint32_t i = 0; i < t.nodes().size(); ++i) {
        EXPECT_EQ(t.find(t.node(i).id), i);
        // The first node has none before it to be its parent.
        if (i > 0) {
            EXPECT_LT(t.node(i).parent, i);
        }
    }
}

TEST(AccessRecorder, HandsEachNodeWhatWasAskedOfIt) {
    const Recorded before = record(Screen{});
    AccessRecorder r;
    r.begin(
        "tarvok-scan", {},
        {{before.start, AccessAction::Click, 0, {}}, {before.table, AccessAction::Select, 3, {}}});
    r.open(node(AccessRole::Panel, "top_bar"), "top_bar");
    r.add(node(AccessRole::Heading, "tarvok-scan GUI"));
    const AccessId start = r.add(node(AccessRole::Button, "Start Scan"), "Start Scan");
    r.close();
    // Checked first, because the requests carry ids from another recorder's tree and would match
    // nothing if this one gave the button a new id.
    ASSERT_EQ(start, before.start);
    EXPECT_NE(r.asked(start, AccessAction::Click), nullptr);
    EXPECT_EQ(r.asked(start, AccessAction::Focus), nullptr);
    // The table has not been added in this frame: a request is looked up by id alone.
    const AccessRequest* select = r.asked(before.table, AccessAction::Select);
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->item, 3u);
    // What was asked holds for one frame.
    r.finish();
    EXPECT_FALSE(r.recording());
    EXPECT_EQ(r.asked(start, AccessAction::Click), nullptr);
}

TEST(AccessAnnouncer, TellsWhatChangedOnNodesThatStayedAndTheFocusLast) {
    AccessAnnouncer announcer;
    Screen s;
    const Recorded first = record(s);
    EXPECT_TRUE(announcer.compare(first.tree, first.tree, 0.0).empty());
    s.start_enabled = false;
    s.table_focused = true;
    s.window_active = false;
    const Recorded second = record(s);
    const auto changes = announcer.compare(first.tree, second.tree, 1.0);
    // In tree order, the button loses ENABLED and the table gains FOCUSED; the focus follows the
    // node changes, and the window's activation comes after it.
    EXPECT_EQ(kinds(changes),
              (std::vector<Kind>{Kind::States, Kind::States, Kind::Focus, Kind::Activation}));
    EXPECT_EQ(second.tree.node(changes[0].node).id, second.start);
    EXPECT_EQ(changes[0].before_states, access_state::ENABLED);
    EXPECT_EQ(second.tree.node(changes[2].node).id, second.table);
    // The focus staying where it is is no change.
    EXPECT_TRUE(announcer.compare(second.tree, second.tree, 2.0).empty());
}

TEST(AccessAnnouncer, TellsSubtreesLeavingAndArrivingByTheirTopNodes) {
    AccessAnnouncer announcer;
    Screen s;
    const Recorded with = record(s);
    s.details = false;
    const Recorded without = record(s);
    // A removed node's index belongs to the old tree and an added one's to the new, so both are
    // looked up in `with`.
    const auto gone = announcer.compare(with.tree, without.tree, 0.0);
    ASSERT_EQ(kinds(gone), std::vector<Kind>{Kind::Removed});
    EXPECT_EQ(with.tree.node(gone[0].node).name, "details");  // not its two labels
    const auto back = announcer.compare(without.tree, with.tree, 1.0);
    ASSERT_EQ(kinds(back), std::vector<Kind>{Kind::Added});
    EXPECT_EQ(with.tree.node(back[0].node).name, "details");
}

TEST(AccessAnnouncer, TellsOtherItemsApartFromAnotherSelection) {
    AccessAnnouncer announcer;
    // Two equal values at two addresses: only the addresses tell the lists apart.
    const int a = 0;
    const int b = 0;
    Screen s;
    s.rows = std::make_shared<FixedItems>(&a, 5);
    s.selected = 0;
    const Recorded first = record(s);
    s.selected = 3;
    const Recorded selected = record(s);
    EXPECT_EQ(kinds(announcer.compare(first.tree, selected.tree, 0.0)),
              std::vector<Kind>{Kind::Selection});
    s.rows = std::make_shared<FixedItems>(&b, 5);  // another directory of as many entries
    const Recorded other = record(s);
    // The count stays 5 and the selection 3, so the new identity alone makes this change.
    EXPECT_EQ(kinds(announcer.compare(selected.tree, other.tree, 1.0)),
              std::vector<Kind>{Kind::Items});
    s.rows = std::make_shared<FixedItems>(&b, 6);  // the same list, grown
    s.selected = 0;
    const Recorded grown = record(s);
    // The identity stays and the count goes from 5 to 6, which is enough for Items; the selection
    // going from 3 to 0 is told besides.
    EXPECT_EQ(kinds(announcer.compare(other.tree, grown.tree, 2.0)),
              (std::vector<Kind>{Kind::Items, Kind::Selection}));
}

TEST(AccessAnnouncer, TellsALiveTextNoMoreOftenThanItsInterval) {
    AccessAnnouncer announcer(0.5);
    Screen s;
    Recorded last = record(s);
    announcer.compare(AccessTree{}, last.tree, 0.0);  // shown at 0: nothing to tell yet
    struct Step {
        double at;
        const char* count;
        const char* told_before;  // the text last told, when this step tells
    };
    // With an interval of 0.5, the step at 0.6 tells, 1.0 is only 0.4 later and stays silent, and
    // 1.2 tells. The text before is the one last told, not the last tree's: at 0.6 it is 0, though
    // the tree before held 30.
    const Step steps[] = {
        {0.1, "Files scanned: 10", nullptr},
        {0.3, "Files scanned: 30", nullptr},
        {0.6, "Files scanned: 60", "Files scanned: 0"},  // the latest, once the interval passed
        {0.7, "Files scanned: 70", nullptr},
        {1.0, "Files scanned: 70", nullptr},  // not yet 0.5 since the last telling
        {1.2, "Files scanned: 70", "Files scanned: 60"},
        {2.0, "Files scanned: 70", nullptr},  // nothing new
    };
    for (const Step& step : steps) {
        s.count = step.count;
        Recorded now = record(s);
        const auto changes = announcer.compare(last.tree, now.tree, step.at);
        if (step.told_before == nullptr) {
            EXPECT_TRUE(changes.empty()) << step.at;
        } else {
            EXPECT_EQ(kinds(changes), (std::vector<Kind>{Kind::Name, Kind::Text})) << step.at;
            EXPECT_EQ(changes[0].before, step.told_before) << step.at;
            EXPECT_EQ(now.tree.node(changes[0].node).name, step.count) << step.at;
        }
        // Moves on after silent steps too. At 1.2 both trees therefore read 70, and the change is
        // told only because the announcer remembers that 60 was the last text told.
        last = std::move(now);
    }
}

}  // namespace
