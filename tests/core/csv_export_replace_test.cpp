// The export takes the place of the earlier one only once it is complete: whatever stops it
// midway (a full disk, a file size limit, a kill, a folder or a file the user may not write),
// the earlier export stays byte for byte and nothing of the failed one is left beside it.
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "as_nobody.hpp"
#include "child_process.hpp"
#include "export/csv_export.hpp"
#include "export_fixtures.hpp"
#include "file_size_limit.hpp"
#include "temp_dir.hpp"
#include "tree_fixtures.hpp"

namespace {

namespace fs = std::filesystem;
using tarvok::export_csv;
using tarvok::EXPORT_FILE_NAME;
using tarvok::FileNode;
using tarvok::testing::describe;
using tarvok::testing::failed_with;
using tarvok::testing::folder_contents;
using tarvok::testing::FolderContents;
using tarvok::testing::read_file;
using tarvok::testing::TempDir;
using tarvok::testing::wide_tree;
using tarvok::testing::written_to;

constexpr std::string_view EARLIER = "Path,Name,Type,Size (bytes)\nearlier,earlier,Directory,7\n";

void write_file(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The bytes an export of `root` writes where nothing was before.
std::string fresh_export(const FileNode& root) {
    TempDir dir;
    const auto outcome = export_csv(root, dir.str() + "/scanned");
    return outcome ? read_file(outcome.value()) : describe(outcome);
}

TEST(ExportReplace, AFileThatStopsGrowingLeavesTheEarlierExport) {
    TempDir dir;
    write_file(dir.path() / EXPORT_FILE_NAME, EARLIER);
    const FolderContents before = folder_contents(dir.path());
    std::string outcome;
    {
        tarvok::testing::FileSizeLimit limit(20000);  // not a multiple of the buffer size
        outcome = describe(export_csv(wide_tree(3000), dir.str() + "/wide"));
    }

    EXPECT_EQ(outcome, failed_with(EFBIG, "File too large (os error 27)"));
    EXPECT_EQ(folder_contents(dir.path()), before);
}

// A file system of 64 KiB, mounted in a child process's own mount namespace, so that it is
// gone with the child whatever happens.
TEST(ExportReplace, AFullFileSystemLeavesTheEarlierExport) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    TempDir dir;
    const fs::path small = dir.path() / "small";
    fs::create_directory(small);

    const std::string report = tarvok::testing::in_child_process([&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tarvok-test", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
            return std::string("skip: cannot mount a file system here: ") + std::strerror(errno);
        }
        write_file(small / EXPORT_FILE_NAME, EARLIER);
        const FolderContents before = folder_contents(small);
        // Some 170 KB of rows: more than the file system holds.
        std::string out = describe(export_csv(wide_tree(5000), (small / "wide").string())) + "\n";
        out += folder_contents(small) == before ? "unchanged\n" : "changed\n";
        // The failed export took back the room it used: one that fits is written.
        out += describe(export_csv(wide_tree(10), (small / "wide").string())) + "\n";
        out += std::to_string(folder_contents(small).size()) + " file";
        return out;
    });
    if (report.starts_with("skip: ")) GTEST_SKIP() << report;

    EXPECT_EQ(report, failed_with(ENOSPC, "No space left on device (os error 28)") + "\n" +
                          "unchanged\n" + written_to((small / EXPORT_FILE_NAME).string()) + "\n" +
                          "1 file");
}

// Where no file can be made beside it, the export goes into the earlier one, but only once the
// room for all of it is there: a full disk and a file size limit stop it first.
TEST(ExportReplace, WrittenInPlaceTheEarlierExportWaitsForRoomForTheNewOne) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    TempDir dir;
    const fs::path small = dir.path() / "small";
    fs::create_directory(small);
    fs::permissions(small, fs::perms(0777));
    // A folder nobody may write, holding an export anyone may.
    const auto locked_with_export = [](const fs::path& folder) {
        fs::create_directory(folder);
        write_file(folder / EXPORT_FILE_NAME, EARLIER);
        fs::permissions(folder / EXPORT_FILE_NAME, fs::perms(0666));
        fs::permissions(folder, fs::perms(0555));
    };
    locked_with_export(dir.path() / "limited");

    const std::string report = tarvok::testing::in_child_process([&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tarvok-test", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
            return std::string("skip: cannot mount a file system here: ") + std::strerror(errno);
        }
        locked_with_export(small / "locked");
        return tarvok::testing::as_nobody([&] {
            // Some 170 KB of rows: more than the file system holds.
            std::string out =
                describe(export_csv(wide_tree(5000), (small / "locked/wide").string())) + "\n";
            out += read_file(small / "locked" / EXPORT_FILE_NAME) == EARLIER ? "unchanged\n"
                                                                             : "changed\n";
            {
                tarvok::testing::FileSizeLimit limit(20000);
                out += describe(export_csv(wide_tree(3000), dir.str() + "/limited/wide")) + "\n";
            }
            out += read_file(dir.path() / "limited" / EXPORT_FILE_NAME) == EARLIER ? "unchanged\n"
                                                                                   : "changed\n";
            // One that fits is written.
            out += describe(export_csv(wide_tree(10), (small / "locked/wide").string()));
            return out;
        });
    });
    if (report.starts_with("skip: ")) GTEST_SKIP() << report;

    EXPECT_EQ(report, failed_with(ENOSPC, "No space left on device (os error 28)") + "\n" +
                          "unchanged\n" + failed_with(EFBIG, "File too large (os error 27)") +
                          "\nunchanged\n" +
                          written_to((small / "locked" / EXPORT_FILE_NAME).string()));
}

// The file size limit with its signal left to kill: the process dies inside a write.
TEST(ExportReplace, AProgramKilledMidwayLeavesTheEarlierExport) {
    TempDir dir;
    write_file(dir.path() / EXPORT_FILE_NAME, EARLIER);

    int status = 0;
    const std::string report = tarvok::testing::in_child_process(
        [&]() -> std::string {
            const rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 20000;
            std::signal(SIGXFSZ, SIG_DFL);
            setrlimit(RLIMIT_FSIZE, &limit);
            return describe(export_csv(wide_tree(3000), dir.str() + "/wide"));
        },
        &status);

    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << report;
    FolderContents after = folder_contents(dir.path());
    EXPECT_EQ(after[std::string(EXPORT_FILE_NAME)], EARLIER);
    // What was written lies under a hidden name of its own, which scans pass over.
    ASSERT_EQ(after.size(), 2u);
    const std::string part = std::prev(after.end())->first == EXPORT_FILE_NAME
                                 ? after.begin()->first
                                 : std::prev(after.end())->first;
    EXPECT_TRUE(part.starts_with(".tarvok-scan-export.csv.") && part.ends_with(".tmp")) << part;
}

TEST(ExportReplace, WhatTheUserMayNotWriteStaysAsItWas) {
    TempDir dir;
    const auto folder = [&](const char* name) {
        fs::create_directory(dir.path() / name);
        return dir.path() / name;
    };
    // A folder and an earlier export that nobody may write.
    const fs::path locked = folder("locked");
    write_file(locked / EXPORT_FILE_NAME, EARLIER);
    fs::permissions(locked / EXPORT_FILE_NAME, fs::perms(0444));
    // A folder anyone may write, with an earlier export made read-only.
    const fs::path kept = folder("kept");
    write_file(kept / EXPORT_FILE_NAME, EARLIER);
    fs::permissions(kept / EXPORT_FILE_NAME, fs::perms(0444));
    // A folder nobody may write, with an export anyone may: written in place.
    const fs::path shared = folder("shared");
    write_file(shared / EXPORT_FILE_NAME, EARLIER);
    fs::permissions(shared / EXPORT_FILE_NAME, fs::perms(0666));
    // A folder nobody may write, whose export is a link to a file anyone may: never followed.
    const fs::path linked = folder("linked");
    write_file(dir.path() / "victim.txt", "mine");
    fs::permissions(dir.path() / "victim.txt", fs::perms(0666));
    fs::create_symlink(dir.path() / "victim.txt", linked / EXPORT_FILE_NAME);
    for (const fs::path& f : {locked, shared, linked}) fs::permissions(f, fs::perms(0555));
    fs::permissions(kept, fs::perms(0777));
    std::vector<FolderContents> before;
    for (const fs::path& f : {locked, kept, linked}) before.push_back(folder_contents(f));
    const FileNode root = wide_tree(3);

    const std::string report = tarvok::testing::as_nobody([&] {
        std::string out;
        for (const fs::path& f : {locked, kept, linked, shared}) {
            out += f.filename().string() + ": " +
                   describe(export_csv(root, (f / "scanned").string())) + "\n";
        }
        return out;
    });

    const std::string denied = failed_with(EACCES, "Permission denied (os error 13)");
    EXPECT_EQ(report, "locked: " + denied + "\n" + "kept: " + denied + "\n" + "linked: " +
                          failed_with(ELOOP, "Too many levels of symbolic links (os error 40)") +
                          "\nshared: " + written_to((shared / EXPORT_FILE_NAME).string()) + "\n");
    std::vector<FolderContents> after;
    for (const fs::path& f : {locked, kept, linked}) after.push_back(folder_contents(f));
    EXPECT_EQ(after, before);
    EXPECT_EQ(read_file(dir.path() / "victim.txt"), "mine");
    EXPECT_EQ(folder_contents(shared),
              (FolderContents{{std::string(EXPORT_FILE_NAME), fresh_export(root)}}));
}

TEST(ExportReplace, TheNewFileHasTheAccessAPlainWriteGave) {
    constexpr uid_t NOBODY = 65534;
    struct Case {
        const char* name;
        std::optional<mode_t> earlier;  // none: no earlier export
        uid_t earlier_owner;
        mode_t umask;
        mode_t expected;
    };
    const Case cases[] = {
        {"new, umask 022", std::nullopt, 0, 022, 0644},
        {"new, umask 077", std::nullopt, 0, 077, 0600},
        {"private earlier export", 0600, 0, 022, 0600},
        {"shared earlier export", 0664, 0, 077, 0664},
        {"executable, set-id earlier export", 06755, 0, 022, 0644},
        {"someone else's earlier export", 0640, NOBODY, 022, 0640},
    };
    const FileNode root = wide_tree(3);
    const std::string expected_bytes = fresh_export(root);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.path() / EXPORT_FILE_NAME;
        if (c.earlier) {
            write_file(file, EARLIER);
            ASSERT_EQ(::chown(file.c_str(), c.earlier_owner, c.earlier_owner), 0);
            ASSERT_EQ(::chmod(file.c_str(), *c.earlier), 0);
        }
        const mode_t saved_umask = ::umask(c.umask);
        const std::string outcome = describe(export_csv(root, dir.str() + "/scanned"));
        ::umask(saved_umask);

        EXPECT_EQ(outcome, written_to(file.string()));
        struct stat info {};
        ASSERT_EQ(::lstat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.expected) << std::oct << (info.st_mode & 07777);
        EXPECT_EQ(info.st_uid, c.earlier_owner);
        EXPECT_EQ(info.st_gid, c.earlier_owner);
        EXPECT_EQ(folder_contents(dir.path()),
                  (FolderContents{{std::string(EXPORT_FILE_NAME), expected_bytes}}));
    }
}

// What stood in the file's place is replaced by the export, and nothing it points to is touched:
// a link planted in a shared folder must not send the export over the user's own files.
TEST(ExportReplace, ALinkOrPipeInTheFilesPlaceIsReplacedNotFollowed) {
    TempDir dir;
    write_file(dir.path() / "victim.txt", "mine");
    const FileNode root = wide_tree(3);
    const std::string expected = fresh_export(root);
    const auto plant_link = [&](const fs::path& at) {
        fs::create_symlink(dir.path() / "victim.txt", at);
    };
    const auto plant_dangling = [&](const fs::path& at) {
        fs::create_symlink(dir.path() / "nothing-here", at);
    };
    const auto plant_pipe = [&](const fs::path& at) { ::mkfifo(at.c_str(), 0666); };
    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> cases = {
        {"link", plant_link}, {"dangling", plant_dangling}, {"pipe", plant_pipe}};
    for (const auto& [name, plant] : cases) {
        SCOPED_TRACE(name);
        const fs::path folder = dir.path() / name;
        fs::create_directory(folder);
        plant(folder / EXPORT_FILE_NAME);

        EXPECT_EQ(describe(export_csv(root, (folder / "scanned").string())),
                  written_to((folder / EXPORT_FILE_NAME).string()));
        EXPECT_EQ(folder_contents(folder),
                  (FolderContents{{std::string(EXPORT_FILE_NAME), expected}}));
    }
    EXPECT_EQ(read_file(dir.path() / "victim.txt"), "mine");
    EXPECT_FALSE(fs::exists(dir.path() / "nothing-here"));
}

// Two windows exporting beside the same folder at once: each export is whole, the last one
// to finish stays, and neither leaves anything behind.
TEST(ExportReplace, ExportsAtOnceEachLeaveAWholeFile) {
    TempDir dir;
    const FileNode first = wide_tree(2000);
    FileNode second = tarvok::make_root("/other/wide");
    for (int i = 0; i < 1500; ++i) tarvok::testing::add(second, "other-" + std::to_string(i), 2);
    const std::string first_bytes = fresh_export(first);
    const std::string second_bytes = fresh_export(second);

    std::vector<std::string> outcomes(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < outcomes.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 10; ++round) {
                const auto outcome = export_csv(t % 2 == 0 ? first : second, dir.str() + "/x");
                if (!outcome) outcomes[t] = describe(outcome);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(outcomes, std::vector<std::string>(outcomes.size()));
    const FolderContents after = folder_contents(dir.path());
    ASSERT_EQ(after.size(), 1u);
    const std::string& bytes = after.at(std::string(EXPORT_FILE_NAME));
    EXPECT_TRUE(bytes == first_bytes || bytes == second_bytes) << bytes.size() << " bytes";
}

}  // namespace
