// The whole application as a screen reader is shown it: each frame records its accessible tree
// while a recorder is installed, and what a reader asks of a node reaches the frame after, where
// it does what the mouse or the keyboard does.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "access/access_recorder.hpp"
#include "app_fixture.hpp"
#include "views/style.hpp"

namespace {

using namespace app_test;

class AccessAppTest : public ScanAppTest {
protected:
    // A frame that records its tree, handed what was asked since the last.
    void read() {
        recorder_.begin("tarvok-scan", {0, 0, 1000, 700}, std::exchange(asked_, {}));
        probe_.access = &recorder_;
        frame();
        probe_.access = nullptr;
        tree_ = recorder_.finish();
    }

    // The first node of `role` named `name`, in the latest tree.
    const AccessNode* find(AccessRole role, const std::string& name) const {
        for (const AccessNode& n : tree_.nodes()) {
            if (n.role == role && n.name == name) return &n;
        }
        return nullptr;
    }

    // Asks `action` of the node; the next read() hands it to the frame.
    void ask(AccessRole role, const std::string& name, AccessAction action, std::size_t item = 0,
             std::string text = {}) {
        const AccessNode* n = find(role, name);
        ASSERT_NE(n, nullptr) << name;
        ASSERT_TRUE(n->offers(action)) << name;
        asked_.push_back({n->id, action, item, std::move(text)});
    }

    // Reads until `done` holds, for the frames a scan or a survey takes.
    void read_until(const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            read();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(done());
    }

    // The names of the children of `n`, in order.
    std::vector<std::string> names_below(const AccessNode& n) const {
        std::vector<std::string> out;
        for (const std::uint32_t c : n.children) out.push_back(tree_.node(c).name);
        return out;
    }

    AccessRecorder recorder_;
    AccessTree tree_;
    std::vector<AccessRequest> asked_;
};

TEST_F(AccessAppTest, TheReadyScreenReadsAsItShows) {
    app_.path_input = "/data";
    read();
    const AccessNode* heading = find(AccessRole::Heading, "tarvok-scan GUI");
    ASSERT_NE(heading, nullptr);
    const AccessNode& bar = tree_.node(heading->parent);
    // Screen order, and every button named by its words alone.
    EXPECT_EQ(names_below(bar), (std::vector<std::string>{"tarvok-scan GUI", VERSION_LABEL, "Path:",
                                                          "Path:", "Browse", "Start Scan"}));
    const AccessNode* field = find(AccessRole::TextField, "Path:");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text, "/data");
    EXPECT_TRUE(field->has(access_state::EDITABLE));
    const AccessNode* start = find(AccessRole::Button, "Start Scan");
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->has(access_state::ENABLED | access_state::FOCUSABLE));
    EXPECT_NE(find(AccessRole::Heading, "Ready to scan"), nullptr);
    EXPECT_EQ(tree_.frame().children.size(), 2u);  // the top bar and the screen
    // Without a recorder, nothing is recorded and nothing is asked.
    frame();
    EXPECT_FALSE(recorder_.recording());
}

TEST_F(AccessAppTest, WhatAReaderAsksDoesWhatTheMouseDoes) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "docs");
    write_file(dir, "docs/report.pdf", 4000);
    write_file(dir, "notes.txt", 3000);
    write_file(dir, "big.bin", 5000);
    read();
    ask(AccessRole::TextField, "Path:", AccessAction::SetText, 0, dir.path().string());
    read();
    EXPECT_EQ(app_.path_input, dir.path().string());
    ask(AccessRole::Button, "Start Scan", AccessAction::Click);
    read_until([&] { return find(AccessRole::Button, "Export CSV") != nullptr; });
    EXPECT_FALSE(find(AccessRole::Button, "Start Scan")->has(access_state::ENABLED));

    const AccessNode* table = find(AccessRole::Table, "Tree View");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->items->count(), 3u);
    EXPECT_EQ(table->columns, (std::vector<std::string>{"Name", "Size", "Type"}));
    EXPECT_EQ(table->items->text(0, 0), "big.bin");
    EXPECT_EQ(table->items->text(1, 0), "docs");
    EXPECT_EQ(table->selected_item, 0u);
    const AccessNode* tiles = find(AccessRole::List, "Treemap");
    ASSERT_NE(tiles, nullptr);
    read_until([&] { return find(AccessRole::List, "Treemap")->items->count() == 3; });
    EXPECT_EQ(find(AccessRole::List, "Treemap")->items->text(2, 0), "notes.txt, 2.93 KB");

    // A row selected, as a click selects it: the details follow.
    ask(AccessRole::Table, "Tree View", AccessAction::Select, 2);
    read();
    read();
    EXPECT_EQ(app_.selected_index, 2u);
    EXPECT_EQ(find(AccessRole::Table, "Tree View")->selected_item, 2u);
    EXPECT_NE(find(AccessRole::Label, "notes.txt"), nullptr);  // "Name:" then the name
    // A tile selected the same way.
    ask(AccessRole::List, "Treemap", AccessAction::Select, 1);
    read();
    EXPECT_EQ(app_.selected_index, 1u);

    // A directory's row entered, as a double click enters it; Go Up leaves it.
    ask(AccessRole::Table, "Tree View", AccessAction::Enter, 1);
    read_until([&] { return find(AccessRole::Button, "Go Up") != nullptr; });
    EXPECT_EQ(find(AccessRole::Table, "Tree View")->items->text(0, 0), "report.pdf");
    ask(AccessRole::Button, "Go Up", AccessAction::Click);
    read_until([&] { return find(AccessRole::Button, "Go Up") == nullptr; });

    // Export CSV, then the message as a dialog with its text and OK.
    ask(AccessRole::Button, "Export CSV", AccessAction::Click);
    read_until([&] { return find(AccessRole::Dialog, "Message") != nullptr; });
    const AccessNode* dialog = find(AccessRole::Dialog, "Message");
    ASSERT_NE(dialog, nullptr);
    ASSERT_FALSE(dialog->children.empty());
    EXPECT_EQ(tree_.node(dialog->children[0]).text.rfind("Export successful!\n\nSaved to:\n", 0),
              0u);
    ask(AccessRole::Button, "OK", AccessAction::Click);
    read();
    read();
    EXPECT_EQ(find(AccessRole::Dialog, "Message"), nullptr);
    EXPECT_FALSE(app_.status_message.has_value());
}

TEST_F(AccessAppTest, TheFailureScreenReadsItsErrorAndTryAgainGoesBack) {
    store(Failed{"disk on fire"});
    read();
    EXPECT_NE(find(AccessRole::Label, "Error: disk on fire"), nullptr);
    ask(AccessRole::Button, "Try Again", AccessAction::Click);
    read();
    read();
    EXPECT_TRUE(state_is<Idle>());
    EXPECT_NE(find(AccessRole::Heading, "Ready to scan"), nullptr);
}

TEST_F(AccessAppTest, TheReadersFocusIsTheKeyboards) {
    read();
    ask(AccessRole::Button, "Browse", AccessAction::Focus);
    read();
    read();
    ASSERT_TRUE(tree_.focused().has_value());
    EXPECT_EQ(tree_.node(*tree_.focused()).name, "Browse");
    // Enter presses the button the reader moved the focus to.
    picker_answer_.reset();
    press(ImGuiKey_Enter);
    EXPECT_EQ(picker_starts_.size(), 1u);
    // Tab moves it on, and the tree says where.
    press(ImGuiKey_Tab);
    read();
    ASSERT_TRUE(tree_.focused().has_value());
    EXPECT_EQ(tree_.node(*tree_.focused()).name, "Start Scan");
}

TEST_F(AccessAppTest, TheEntrysMenuReadsAsButtonsAndAReadersClickChooses) {
    FileNode root = make_root("/scanned/root");
    insert_file(root, "docs/inner.bin", 9000);
    insert_file(root, "notes.txt", 100);
    compute_sizes(root);
    sort_by_size(root);
    store(Finished{std::move(root), {}});
    until_shown();
    probe_.regions = true;
    frames(2);
    click("row 1");  // the table has the focus
    press(ImGuiKey_Menu);
    read();
    const AccessNode* menu = find(AccessRole::Panel, "Entry menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(names_below(*menu),
              (std::vector<std::string>{"Copy Path", "Open", "Show in File Manager"}));
    ask(AccessRole::Button, "Open", AccessAction::Click);
    read();
    read();
    ASSERT_EQ(desktop_.calls.size(), 1u);
    EXPECT_EQ(desktop_.calls[0].command, "open");
    EXPECT_EQ(desktop_.calls[0].path, "/scanned/root/notes.txt");
    EXPECT_EQ(find(AccessRole::Panel, "Entry menu"), nullptr);
}

}  // namespace
