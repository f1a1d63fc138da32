// An export in a folder that other users may write (the sticky /tmp, a team's share): what
// another user plants there, opens, links or swaps gains them nothing of the user's export,
// and the export that meets it either ends whole and the user's own, or fails and says why.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "as_nobody.hpp"
#include "export/csv_export.hpp"
#include "export/export_file.hpp"
#include "export_fixtures.hpp"
#include "system/file_system.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using tarvok::EXPORT_FILE_NAME;
using tarvok::ExportFile;
using tarvok::testing::act_as;
using tarvok::testing::ANOTHER_USER;
using tarvok::testing::describe;
using tarvok::testing::folder_contents;
using tarvok::testing::FolderContents;
using tarvok::testing::NOBODY;
using tarvok::testing::read_file;
using tarvok::testing::TempDir;
using tarvok::testing::written_to;

constexpr uid_t USER = ANOTHER_USER;  // the one who exports
constexpr uid_t OTHER = NOBODY;       // the one who shares the folder
constexpr std::string_view CONTENT = "Path,Name,Type,Size (bytes)\nmine,mine,Directory,0\n";

std::string error_text(int result) {
    return result >= 0 ? "done" : std::strerror(errno);
}

void plant(const fs::path& path, mode_t mode) {
    std::ofstream(path) << "planted\n";
    ::chmod(path.c_str(), mode);
}

// The one hidden file an export is writing in `folder`.
fs::path new_file_in(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(".")) return entry.path();
    }
    return {};
}

std::string access_of(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::strerror(errno);
    char text[64];
    std::snprintf(text, sizeof text, "%04o of %u", info.st_mode & 07777, info.st_uid);
    return text;
}

// The other user plants a file anyone may write under the export's name in a sticky folder,
// opens the new file while the export writes it, deletes the planted one so that the rename
// goes through, and writes through what it kept: none of it reaches the export.
TEST(ExportSharedFolder, AnotherUsersPlantedFileGivesThemNoWayIn) {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as two users needs root";
    TempDir dir;
    const fs::path shared = dir.path() / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms(01777));
    const fs::path file = shared / EXPORT_FILE_NAME;

    const std::string report = tarvok::testing::in_child_process([&]() -> std::string {
        ::umask(022);
        std::string out;
        if (!act_as(OTHER)) return "cannot switch users";
        plant(file, 0666);
        act_as(USER);
        auto opened = ExportFile::open(file.string());
        if (!opened) return "open failed: " + opened.error().message();
        act_as(OTHER);
        const int kept = ::open(new_file_in(shared).c_str(), O_WRONLY | O_CLOEXEC);
        out += "other opens the new file: " + error_text(kept) + "\n";
        act_as(USER);
        (void)tarvok::write_some(opened.value().fd(), CONTENT.data(), CONTENT.size());
        act_as(OTHER);
        out += "other removes its file: " + error_text(::unlink(file.c_str())) + "\n";
        act_as(USER);
        const std::error_code committed = opened.value().commit();
        out += "commit: " + (committed ? committed.message() : "done") + "\n";
        act_as(OTHER);
        if (kept >= 0) (void)!::pwrite(kept, "HACKED", 6, 0);
        out += "other opens the export: " + error_text(::open(file.c_str(), O_WRONLY | O_CLOEXEC)) +
               "\n";
        act_as(0);
        out += "export: " + access_of(file) + "\n";
        return out;
    });

    EXPECT_EQ(report,
              "other opens the new file: Permission denied\n"
              "other removes its file: done\n"
              "commit: done\n"
              "other opens the export: Permission denied\n"
              "export: 0644 of " +
                  std::to_string(USER) + "\n");
    EXPECT_EQ(folder_contents(shared),
              (FolderContents{{std::string(EXPORT_FILE_NAME), std::string(CONTENT)}}));
}

// The earlier export's permissions go to the new one only where that file is the user's own;
// another user's gets the permissions of any new file (here the umask's 0644). In a sticky
// folder another user's file cannot be replaced at all: the export fails and leaves nothing.
TEST(ExportSharedFolder, OnlyTheUsersOwnEarlierExportLendsItsPermissions) {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as two users needs root";
    struct Case {
        const char* name;
        mode_t folder_mode;
        uid_t owner;
        gid_t group;
        mode_t mode;
        const char* expected;  // the new file's permissions, or the failure
    };
    const std::string denied =
        tarvok::testing::failed_with(EPERM, "Operation not permitted (os error 1)");
    const Case cases[] = {
        {"another user's, writable by all", 0777, OTHER, OTHER, 0666, "0644"},
        {"another user's, group-writable", 0777, OTHER, USER, 0662, "0644"},
        {"another user's, in a sticky folder", 01777, OTHER, OTHER, 0666, denied.c_str()},
        {"the user's own, private", 01777, USER, USER, 0600, "0600"},
        {"the user's own, shared with its group", 01777, USER, USER, 0660, "0660"},
        {"the user's own, in a group it is not in", 01777, USER, OTHER, 0666, "0606"},
    };
    const tarvok::FileNode root = tarvok::testing::wide_tree(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path shared = dir.path() / "shared";
        fs::create_directory(shared);
        fs::permissions(shared, fs::perms(c.folder_mode));
        const fs::path file = shared / EXPORT_FILE_NAME;
        plant(file, c.mode);
        ASSERT_EQ(::chown(file.c_str(), c.owner, c.group), 0);

        const std::string report = tarvok::testing::in_child_process([&]() -> std::string {
            ::umask(022);
            if (!act_as(USER)) return "cannot switch users";
            return describe(tarvok::export_csv(root, (shared / "scanned").string()));
        });

        if (c.expected == denied.c_str()) {
            EXPECT_EQ(report, denied);
            EXPECT_EQ(folder_contents(shared),
                      (FolderContents{{std::string(EXPORT_FILE_NAME), "planted\n"}}));
            continue;
        }
        EXPECT_EQ(report, written_to(file.string()));
        EXPECT_EQ(access_of(file), std::string(c.expected) + " of " + std::to_string(USER));
        EXPECT_EQ(folder_contents(shared).size(), 1u);
    }
}

// In a folder others may write without the sticky bit, they can link the new file elsewhere or
// put something else under its name while it is written: the export then fails, the earlier
// one stays as it was, and nothing of theirs is removed or put in the export's place.
TEST(ExportSharedFolder, ALinkOrSwapOfTheNewFileStopsTheExport) {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as two users needs root";
    struct Case {
        const char* name;
        // What the other user does to the new file; `elsewhere` is a folder of theirs.
        std::function<void(const fs::path& made, const fs::path& elsewhere)> act;
        tarvok::ExportCheck check;
        const char* left_under_the_name;  // what the new file's name holds after, if anything
    };
    const std::vector<Case> cases = {
        // Made by root here: where hard links are protected (as by default), only a user who
        // may write the file can link it, and for a user the bar is the same.
        {"linked elsewhere",
         [](const fs::path& made, const fs::path& elsewhere) {
             act_as(0);
             ::link(made.c_str(), (elsewhere / "kept").c_str());
         },
         tarvok::ExportCheck::LINKED, nullptr},
        {"replaced by another file",
         [](const fs::path& made, const fs::path& elsewhere) {
             act_as(OTHER);
             plant(elsewhere / "swap", 0644);
             ::rename((elsewhere / "swap").c_str(), made.c_str());
         },
         tarvok::ExportCheck::REPLACED, "planted\n"},
        {"removed",
         [](const fs::path& made, const fs::path&) {
             act_as(OTHER);
             ::unlink(made.c_str());
         },
         tarvok::ExportCheck::REPLACED, nullptr},
    };
    constexpr std::string_view EARLIER = "Path,Name,Type,Size (bytes)\nearlier,earlier,File,1\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path shared = dir.path() / "shared";
        const fs::path elsewhere = dir.path() / "elsewhere";
        for (const fs::path& folder : {shared, elsewhere}) {
            fs::create_directory(folder);
            fs::permissions(folder, fs::perms(0777));
        }
        const fs::path file = shared / EXPORT_FILE_NAME;
        std::ofstream(file) << EARLIER;
        ASSERT_EQ(::chown(file.c_str(), USER, USER), 0);

        const std::string report = tarvok::testing::in_child_process([&]() -> std::string {
            if (!act_as(USER)) return "cannot switch users";
            auto opened = ExportFile::open(file.string());
            if (!opened) return "open failed: " + opened.error().message();
            const fs::path made = new_file_in(shared);
            (void)tarvok::write_some(opened.value().fd(), CONTENT.data(), CONTENT.size());
            c.act(made, elsewhere);
            act_as(USER);
            const std::error_code committed = opened.value().commit();
            return committed == make_error_code(c.check) ? made.filename().string()
                                                         : "commit: " + committed.message();
        });

        ASSERT_TRUE(report.starts_with(".tarvok-scan-export.csv.")) << report;
        FolderContents expected{{std::string(EXPORT_FILE_NAME), std::string(EARLIER)}};
        if (c.left_under_the_name != nullptr) expected[report] = c.left_under_the_name;
        EXPECT_EQ(folder_contents(shared), expected);
    }
}

}  // namespace
