// The application where things go wrong: entries and folders denied to the user, exports that
// cannot be written, odd text in the path field, and scan after scan on one window.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <toolkit_internals.hpp>

#include "../core/as_nobody.hpp"
#include "../core/one_processor_linux.hpp"
#include "app/scan_worker.hpp"
#include "app_fixture.hpp"
#include "child_process.hpp"
#include "export/csv_export.hpp"
#include "fault_fs/fault_mount.hpp"
#include "file_size_limit.hpp"
#include "memory_limit.hpp"
#include "sanitizers.hpp"
#include "temp_dir.hpp"

namespace {

using namespace app_test;

// The parent folder must already exist: a failed open is not reported, and the file would simply
// be absent.
void make_file(const fs::path& path, std::size_t bytes) {
    std::ofstream(path) << std::string(bytes, 'x');
}

// Counts newline characters, so the CSV header counts as a line and a last line without a newline
// would not.
long read_lines(const fs::path& path) {
    const std::string text = tarvok::testing::read_file(path);
    return std::count(text.begin(), text.end(), '\n');
}

// `folders` folders of `files` empty files each in `path`, with names near the longest allowed,
// so that a scan's tree of them takes memory fast.
void make_long_named_tree(const fs::path& path, int folders, int files) {
    for (int f = 0; f < folders; ++f) {
        // Not "d" + a number: GCC 12 warns of an overlap there that cannot happen (-Wrestrict).
        fs::path folder = path / "d";
        folder += std::to_string(f);
        fs::create_directories(folder);
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int i = 0; i < files; ++i) {
            const std::string name = std::string(240, 'n') + std::to_string(i);
            ::close(::openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        }
        ::close(fd);
    }
}

class AppFailures : public ScanAppTest {
protected:
    // The front of the stack stays the scanned root even after a folder is opened, which is then
    // at the back. Valid only once a scan has filled the stack.
    const FileNode& current_root() const { return app_.navigation_stack->front(); }

    // Starts a scan of `path` and waits for the state it ends in; returns the failure screen's
    // line without its icon, or the scanned root's name and size.
    std::string scan_outcome(const std::string& path) {
        app_.path_input = path;
        click(START);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (state_is<Scanning>() && std::chrono::steady_clock::now() < deadline) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const std::string text = frame() + frame();
        const std::size_t error = text.find("Error: ");
        if (error != std::string::npos) return text.substr(error, text.find('\n', error) - error);
        if (!app_.navigation_stack) return "neither failed nor finished";
        return current_root().name + " " + std::to_string(current_root().size);
    }

    // Clicks Export CSV with `path` in the field, then OK; returns the message shown.
    std::string export_from(const std::string& path) {
        // Changing the field after a scan moves only the export target; the result on screen is
        // kept. The file goes into the parent of this path, so the last component need not exist.
        app_.path_input = path;
        return export_and_dismiss();
    }
};

TEST_F(AppFailures, DeniedEntriesAndAnUnwritableTargetAsAnUnprivilegedUser) {
    TempDir dir;
    fs::permissions(dir.path(), fs::perms(0755));
    const fs::path scanned = dir.path() / "scanned";
    fs::create_directories(scanned / "open");
    fs::create_directories(scanned / "locked");
    fs::create_directories(scanned / "noexec/sub");
    fs::create_directories(dir.path() / "writable");
    make_file(scanned / "open/a.txt", 5);
    make_file(scanned / "locked/secret", 9);
    make_file(scanned / "noexec/f1", 3);
    make_file(scanned / "noexec/f2", 4);
    fs::permissions(scanned / "locked", fs::perms(0700));       // cannot be listed
    fs::permissions(scanned / "noexec", fs::perms(0744));       // names, but no metadata
    fs::permissions(dir.path() / "writable", fs::perms(0777));  // where nobody may write

    const std::string report = tarvok::testing::as_nobody([&] {
        std::string out;
        scan(scanned.string());
        const std::string text = frame();
        // locked, which may not be listed; noexec/f1, noexec/f2 and noexec/sub, which may not
        // be read for want of execute permission on noexec.
        out += text.find("Skipped: 4 entries\n") != std::string::npos ? "skipped 4\n" : text;
        for (const FileNode& child : current_root().children) {
            out += child.name + " " + std::to_string(child.size) + " " +
                   std::to_string(child.children.size()) + "\n";
        }
        out += export_from(scanned.string()) + "\n";  // beside it, in a folder of root's
        out += fs::exists(dir.path() / EXPORT_FILE_NAME) ? "file left behind\n" : "no file\n";
        const std::string later = export_from((dir.path() / "writable/scanned").string());
        out += later.substr(0, later.find('\n')) + "\n";
        out += std::to_string(read_lines(dir.path() / "writable" / EXPORT_FILE_NAME)) + " rows\n";
        return out;
    });
    EXPECT_EQ(report,
              "skipped 4\n"
              "open 5 1\n"
              "locked 0 0\n"
              "noexec 0 1\n" +
                  EXPORT_FAILED + "Permission denied (os error 13)\n" + "no file\n" + EXPORT_DONE +
                  "\n" + "7 rows\n");  // header, root, three folders, a.txt, sub
}

// The failures reach the message window in the system's words, the result stays on screen,
// and the earlier export is still there, whole, after each.
TEST_F(AppFailures, ExportsThatCannotBeWrittenAreReportedAndTheNextOneSucceeds) {
    TempDir dir;
    make_file(dir.path() / "a.bin", 3);
    scan(dir.path().string());
    // Nothing of this name exists; it only directs the export into the temporary folder. The CSV
    // lands inside the scanned folder, but the tree was read before that, so later exports have
    // the same content.
    const std::string beside = (dir.path() / "scanned").string();
    ASSERT_EQ(export_from(beside).rfind(EXPORT_DONE, 0), 0u);
    const std::string earlier = tarvok::testing::read_file(dir.path() / EXPORT_FILE_NAME);
    // Header, root and a.bin.
    ASSERT_EQ(std::count(earlier.begin(), earlier.end(), '\n'), 3);
    {
        // One byte short of what the same export needs, so the write fails only near its end. The
        // inner block ends the limit before the next exports.
        tarvok::testing::FileSizeLimit disk_full(earlier.size() - 1);
        EXPECT_EQ(export_from(beside), EXPORT_FAILED + "File too large (os error 27)");
    }
    // A failed write must not have truncated or replaced the previous file.
    EXPECT_EQ(tarvok::testing::read_file(dir.path() / EXPORT_FILE_NAME), earlier);

    struct Case {
        const char* name;
        std::string system_message;
    };
    const std::vector<Case> cases = {
        {"blocked", "Is a directory (os error 21)"},
        {"missing", "No such file or directory (os error 2)"},
    };
    // A folder occupying the export's own file name blocks the first case; the second case's
    // folder is never created.
    fs::create_directories(dir.path() / "blocked" / EXPORT_FILE_NAME);
    for (const Case& c : cases) {
        const fs::path target = dir.path() / c.name / "scanned";
        EXPECT_EQ(export_from(target.string()), EXPORT_FAILED + c.system_message) << c.name;
        EXPECT_TRUE(state_is<Finished>());
        // A good export follows each failure, showing that the failure left nothing in the way.
        const std::string later = export_from(beside);
        EXPECT_EQ(later.rfind(EXPORT_DONE, 0), 0u) << later;
        EXPECT_EQ(tarvok::testing::read_file(dir.path() / EXPORT_FILE_NAME), earlier);
    }
    // Failed exports neither remove what blocks them nor create the folder they lack.
    EXPECT_TRUE(fs::is_directory(dir.path() / "blocked" / EXPORT_FILE_NAME));
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

// Written into the earlier export (no file can be made beside it) and failing midway, the
// export says that the earlier one is gone, below the system's reason.
TEST_F(AppFailures, AnExportThatOverwroteTheEarlierOneSaysSo) {
    TempDir dir;
    fs::create_directory(dir.path() / "scanned");
    make_file(dir.path() / "scanned/a.bin", 3);
    fs::create_directories(dir.path() / "source/eacces-create/eio-write-10");
    fs::create_directory(dir.path() / "mount");
    make_file(dir.path() / "source/eacces-create/eio-write-10" / EXPORT_FILE_NAME, 40);
    const tarvok::testing::FaultMount mount((dir.path() / "source").string(),
                                            (dir.path() / "mount").string());
    if (!mount.mounted()) GTEST_SKIP() << mount.why_not();
    scan((dir.path() / "scanned").string());

    EXPECT_EQ(export_from((dir.path() / "mount/eacces-create/eio-write-10/scanned").string()),
              EXPORT_FAILED + "Input/output error (os error 5)\n" +
                  "The earlier export was overwritten and is incomplete.");
}

TEST_F(AppFailures, OddPathTextGivesAClearMessageOrAScan) {
    TempDir dir;
    fs::create_directories(dir.path() / "sub");
    make_file(dir.path() / "file.txt", 4);
    const std::string base = dir.path().string();
    struct Case {
        std::string typed;
        std::optional<std::string> root_name;  // none: the text is refused with a message
    };
    // The long texts exceed the system's limits for a name and for a path. "/file.txt/.." would
    // reduce to the base folder as text alone, but is refused because file.txt is not a folder;
    // "/sub/.." is accepted and its root is named ".".
    const std::vector<Case> cases = {
        {"", std::nullopt},
        {"   ", std::nullopt},
        {std::string(100000, 'a'), std::nullopt},
        {base + "/" + std::string(5000, 'b') + "/x", std::nullopt},
        {base + "/file.txt/sub", std::nullopt},
        {base + "/file.txt/..", std::nullopt},
        {base + "/sub/..", std::string(".")},
        {base + "/sub/../sub", std::string("sub")},
        {base + "//sub///", std::string("sub")},
    };
    for (const Case& c : cases) {
        app_.path_input = c.typed;
        click(START);
        if (!c.root_name) {
            EXPECT_TRUE(state_is<Idle>());
            ASSERT_EQ(app_.status_message, "Path does not exist: " + c.typed);
            frames(2);  // a window grown past the edge is moved back on the next frame
            const ImGuiWindow* message = ImGui::FindWindowByName("Message");
            ASSERT_NE(message, nullptr);
            EXPECT_TRUE(message->Pos.x >= 0 && message->Pos.y >= 0 &&
                        message->Pos.x + message->Size.x <= ImGui::GetIO().DisplaySize.x &&
                        message->Pos.y + message->Size.y <= ImGui::GetIO().DisplaySize.y)
                << "a message of " << c.typed.size() << " characters overflows the display";
            click("OK");  // in sight and working, however long the message
            EXPECT_FALSE(app_.status_message.has_value());
            continue;
        }
        EXPECT_FALSE(app_.status_message.has_value());
        finish_scan();
        // The scan's result reaches the navigation stack only when a frame is drawn after it
        // finishes.
        frame();
        EXPECT_EQ(current_root().name, *c.root_name) << c.typed;
        click(NEW_SCAN);
    }
}

TEST_F(AppFailures, ScanAfterScanLeavesNoOldTreeOrCopyBehind) {
    TempDir dir;
    for (int d = 0; d < 20; ++d) {
        fs::path folder = dir.path() / "d";
        // Appends without a separator, giving "d7" where the / operator would give "d/7".
        folder += std::to_string(d);
        fs::create_directories(folder / "inner");
        for (int f = 0; f < 50; ++f) {
            fs::path file = folder / "f";
            file += std::to_string(f);
            // Sizes differ by folder, from 50 files of 10 bytes in d0 to 50 of 29 in d19, so no
            // two folders tie.
            make_file(file, 10 + d);
        }
    }
    // Watches must not keep a list alive, or none would ever expire. Each cycle adds two, for the
    // root's list and the opened folder's, taken before New Scan drops the stack.
    std::vector<ChildList::Watch> old_lists;
    for (int cycle = 0; cycle < 20; ++cycle) {
        scan(dir.path().string());
        ASSERT_EQ(current_root().children.size(), 20u);
        double_click_row(0);
        ASSERT_EQ(app_.navigation_stack->size(), 2u);
        old_lists.push_back(current_root().children.watch());
        old_lists.push_back(app_.navigation_stack->back().children.watch());
        click(NEW_SCAN);
        ASSERT_TRUE(state_is<Idle>());
    }
    // New Scan lets go of the trees on a thread of their own; give it time to finish.
    const auto all_gone = [&] {
        return std::all_of(old_lists.begin(), old_lists.end(),
                           [](const auto& list) { return list.expired(); });
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!all_gone() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Checked afresh after the loop, so a tree still held at the deadline fails the test instead
    // of hanging it.
    EXPECT_TRUE(all_gone());
}

// Under a limit on the address space, on one processor (so that the scan's own thread meets
// it): a scan for which no thread can start, and one whose tree does not fit, each end on the
// failure screen saying so, whose Try Again leads back to the ready screen; what the failed
// scan built is freed, so that a smaller scan fits under the same limit; and without the limit
// the same window scans on. A scan of the large tree before the limits leaves the threads'
// heaps made, so that the limit meets the tree.
TEST_F(AppFailures, RunningOutOfMemoryOrThreadsEndsTheScanNotTheProgram) {
    if (tarvok::testing::UNDER_ADDRESS_SANITIZER || tarvok::testing::UNDER_THREAD_SANITIZER) {
        GTEST_SKIP() << "a sanitizer's shadow memory does not fit under a limit";
    }
    constexpr std::size_t MIB = std::size_t{1} << 20;
    TempDir dir;
    // About 30 MiB of tree, the 5,000 entries of one folder under 2 MiB.
    make_long_named_tree(dir.path() / "large", 20, 5000);
    const std::string large = (dir.path() / "large").string();
    const std::string small = (dir.path() / "large" / "d0").string();
    const std::string report = tarvok::testing::in_child_process([&] {
        tarvok::testing::OneProcessor one;
        if (!one.confine()) return std::string("not confined to one processor");
        // Blocks of 128 KiB and more are mapped and unmapped one by one, and a heap's free top
        // goes back as soon, so that the address space follows what is held.
        ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        ::mallopt(M_TRIM_THRESHOLD, 128 * 1024);
        std::string out = scan_outcome(large) + "\n";
        // New Scan frees the tree on a thread of its own: it must be gone before the limits.
        std::vector<ChildList::Watch> lists = {current_root().children.watch()};
        for (const FileNode& folder : current_root().children) {
            lists.push_back(folder.children.watch());
        }
        click(NEW_SCAN);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!std::all_of(lists.begin(), lists.end(), [](auto& l) { return l.expired(); }) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        {
            // A thread asks for more stack than the limit leaves.
            tarvok::testing::ThreadStackSize huge(1024 * MIB);
            tarvok::testing::AddressSpaceLimit limit(64 * MIB);
            out += scan_outcome(large) + "\n";
            click(TRY_AGAIN);
        }
        {
            // Room for the threads and under half of the tree.
            tarvok::testing::ThreadStackSize usual(2 * MIB);
            tarvok::testing::AddressSpaceLimit limit(16 * MIB);
            out += scan_outcome(large) + "\n";
            click(TRY_AGAIN);
            out += frame().find("Ready to scan") != std::string::npos ? "ready\n" : "not ready\n";
            out += scan_outcome(small) + "\n";
            click(NEW_SCAN);
        }
        out += scan_outcome(large) + "\n";
        return out;
    });
    EXPECT_EQ(report, "large 0\nError: " + std::string(SCAN_NOT_STARTED) + "\nError: " +
                          std::string(SCAN_OUT_OF_MEMORY) + "\nready\nd0 0\nlarge 0\n");
}

}  // namespace
