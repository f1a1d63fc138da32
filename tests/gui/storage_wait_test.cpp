// The start check and the export on storage that does not answer (a dead network mount): the
// window shows what it showed and takes no input until the answer comes, drawing nothing
// meanwhile when it has a wake for the answer to ring, and a window closed meanwhile leaves the
// call behind.
#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "app_fixture.hpp"
#include "counting_wake.hpp"
#include "export/csv_export.hpp"
#include "system/file_system.hpp"

namespace {

using namespace app_test;

// Storage whose calls wait at a gate until the test opens it, then are made on the system's
// storage. A call given up on after a minute marks the test failed rather than hanging it.
class Gate : public std::enable_shared_from_this<Gate> {
public:
    Storage storage() {
        auto self = shared_from_this();
        return {
            [self](const std::string& path) {
                self->pass();
                return tarvok::path_exists(path);
            },
            [self](const FileNode& root, const std::string& path_input) {
                self->pass();
                if (self->out_of_memory_) throw std::bad_alloc();
                return tarvok::export_csv(root, path_input);
            },
        };
    }

    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }

    // Whether a call waits at the gate now.
    [[nodiscard]] bool holds_a_call() {
        std::lock_guard lock(mutex_);
        return waiting_ > 0;
    }

    // Exports throw std::bad_alloc once past the gate.
    void run_out_of_memory() { out_of_memory_ = true; }

private:
    void pass() {
        std::unique_lock lock(mutex_);
        ++waiting_;
        const bool opened = changed_.wait_for(lock, std::chrono::minutes(1), [&] { return open_; });
        --waiting_;
        EXPECT_TRUE(opened) << "the gate was never opened";
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int waiting_ = 0;
    std::atomic<bool> out_of_memory_ = false;
};

class StorageThatHangs : public ScanAppTest {
protected:
    // With the window's wake when `woken`, as the window runs the application; without, as a
    // caller that draws every frame itself.
    explicit StorageThatHangs(bool woken = false)
        : StorageThatHangs(std::make_shared<Gate>(), std::make_shared<CountingWake>(), woken) {}

    // Frames until a call waits at the gate: they are drawn while it waits.
    void until_held() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!gate_->holds_a_call() && std::chrono::steady_clock::now() < deadline) frame();
        ASSERT_TRUE(gate_->holds_a_call());
    }

    std::shared_ptr<Gate> gate_;
    std::shared_ptr<CountingWake> wake_;

private:
    StorageThatHangs(std::shared_ptr<Gate> gate, std::shared_ptr<CountingWake> wake, bool woken)
        : ScanAppTest(gate->storage(), woken ? wake : nullptr),
          gate_(std::move(gate)),
          wake_(std::move(wake)) {}
};

class WokenStorageThatHangs : public StorageThatHangs {
protected:
    WokenStorageThatHangs() : StorageThatHangs(true) {}

    // While the call is held the frames ask for no more; its answer rings, and the frame that
    // takes it in asks for the next, which shows what it brought.
    void answer_wakes_the_window() {
        until_held();
        const int rings = wake_->rings();
        frame();
        EXPECT_FALSE(app_.changing());
        EXPECT_EQ(wake_->rings(), rings);
        gate_->open();
        ASSERT_TRUE(wake_->rung_after(rings));
        frame();
        EXPECT_TRUE(app_.changing());
        EXPECT_FALSE(app_.waiting_on_storage());
    }
};

TEST_F(WokenStorageThatHangs, TheStartCheckAsksForNoFramesAndItsAnswerWakesTheWindow) {
    TempDir dir;
    write_file(dir, "a.bin", 4);
    app_.path_input = dir.str();
    click_only(START);
    answer_wakes_the_window();
    EXPECT_FALSE(state_is<Idle>());
    finish_scan();
    until_shown();
    EXPECT_EQ(app_.navigation_stack->front().size, 4u);
}

TEST_F(WokenStorageThatHangs, AnExportAsksForNoFramesAndItsAnswerWakesTheWindow) {
    TempDir dir;
    fs::create_directories(dir.path() / "scanned");
    app_.path_input = (dir.path() / "scanned").string();
    store(Finished{tree_with_children({{"a", 3}}), {}});
    frames(2);
    click_only(EXPORT);
    answer_wakes_the_window();
    ASSERT_TRUE(app_.status_message.has_value());
    EXPECT_EQ(app_.status_message->rfind(EXPORT_DONE, 0), 0u) << *app_.status_message;
}

TEST_F(StorageThatHangs, TheStartCheckWaitsBesideTheFramesThenStartsTheScan) {
    TempDir dir;
    write_file(dir, "a.bin", 4);
    app_.path_input = dir.str();
    frame();
    const std::string ready = frame();
    click_only(START);
    until_held();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(frame(), ready);
    EXPECT_TRUE(app_.changing());
    // Neither clicks nor keys are taken meanwhile.
    click_only(BROWSE);
    ui_.key(ImGuiKey_Tab, [&] { app_.update(); });
    EXPECT_TRUE(picker_starts_.empty());
    EXPECT_TRUE(state_is<Idle>());
    EXPECT_EQ(frame(), ready);

    gate_->open();
    until_answered();
    EXPECT_FALSE(state_is<Idle>());
    finish_scan();
    EXPECT_EQ(app_.navigation_stack->front().size, 4u);
}

TEST_F(StorageThatHangs, AnExportShowsNothingNewUntilItIsWritten) {
    TempDir dir;
    fs::create_directories(dir.path() / "scanned");
    app_.path_input = (dir.path() / "scanned").string();
    store(Finished{tree_with_children({{"a/one", 3}, {"b", 2}}), {}});
    frames(2);
    const auto update = [&] { app_.update(); };
    ui_.click(name_cell_centre(0), update);  // the table has the focus
    ui_.key(ImGuiKey_Tab, update);           // then Export CSV
    const std::string before = frame();
    ui_.key(ImGuiKey_Space, update);
    until_held();
    EXPECT_EQ(frame(), before);
    // Neither keys nor clicks are taken meanwhile.
    ui_.key(ImGuiKey_Tab, update, true);
    ui_.key(ImGuiKey_DownArrow, update);
    click_only(NEW_SCAN);
    double_click_row(0);
    ui_.click(name_cell_centre(1), update);
    EXPECT_TRUE(state_is<Finished>());
    ASSERT_TRUE(app_.navigation_stack.has_value());
    EXPECT_EQ(app_.navigation_stack->size(), 1u);
    EXPECT_EQ(app_.selected_index, 0u);
    EXPECT_FALSE(app_.status_message.has_value());
    EXPECT_EQ(frame(), before);

    gate_->open();
    until_answered();
    ASSERT_TRUE(app_.status_message.has_value());
    EXPECT_EQ(app_.status_message->rfind(EXPORT_DONE, 0), 0u) << *app_.status_message;
    EXPECT_TRUE(fs::exists(dir.path() / EXPORT_FILE_NAME));
    click("OK");  // the mouse is taken again
    EXPECT_FALSE(app_.status_message.has_value());
}

TEST_F(StorageThatHangs, AnExportThatRunsOutOfMemorySaysSo) {
    gate_->open();
    gate_->run_out_of_memory();
    store(Finished{tree_with_children({{"a", 3}}), {}});
    frames(2);
    click(EXPORT);
    EXPECT_EQ(app_.status_message, EXPORT_FAILED + std::string(EXPORT_OUT_OF_MEMORY));
    EXPECT_TRUE(state_is<Finished>());
}

// Closed while its export waits, the window is gone at once; the export's thread, left behind,
// finishes on its own once the storage answers and lets go of the tree it was writing.
TEST_F(StorageThatHangs, AWindowClosedMeanwhileLeavesTheCallBehind) {
    TempDir dir;
    auto window = std::make_unique<ScanApp>(
        "/", [](auto) { return std::optional<std::string>(); }, nullptr, nullptr, gate_->storage());
    window->path_input = (dir.path() / "scanned").string();
    FileNode root = tree_with_children({{"a/one", 3}, {"b", 2}});
    const ChildList::Watch tree = root.children.watch();
    {
        std::lock_guard lock(window->shared_state->mutex);
        window->shared_state->state = Finished{std::move(root), {}};
    }
    const auto draw = [&] { ui_.frame([&] { window->update(); }); };
    draw();
    draw();
    ui_.click(probe_.rects.at(EXPORT).centre(), [&] { window->update(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!gate_->holds_a_call() && std::chrono::steady_clock::now() < deadline) draw();
    ASSERT_TRUE(gate_->holds_a_call());

    window.reset();
    EXPECT_FALSE(tree.expired());  // the export's thread still holds its copy
    gate_->open();
    while (!tree.expired() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(tree.expired());
}

}  // namespace
