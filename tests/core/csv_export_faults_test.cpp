// Exports onto storage that fails where it is told to (the fault file system, fault_mount.hpp):
// beside the earlier export, every failure leaves it byte for byte and nothing else behind;
// written into it, room is made before its first byte changes, and a failure after that says
// the earlier export was overwritten.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "export/csv_export.hpp"
#include "export_fixtures.hpp"
#include "fault_fs/fault_mount.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using tarvok::export_csv;
using tarvok::EXPORT_FILE_NAME;
using tarvok::testing::describe;
using tarvok::testing::failed_with;
using tarvok::testing::FaultMount;
using tarvok::testing::folder_contents;
using tarvok::testing::FolderContents;
using tarvok::testing::TempDir;
using tarvok::testing::written_to;

const std::string EARLIER = "Path,Name,Type,Size (bytes)\nearlier,earlier,Directory,7\n";

const std::string NO_SPACE = failed_with(ENOSPC, "No space left on device (os error 28)");
const std::string IO_ERROR = failed_with(EIO, "Input/output error (os error 5)");
const std::string OVERWRITTEN = ", earlier export overwritten";

struct Case {
    const char* folder;               // where the export goes, faults in its names
    std::string earlier;              // the earlier export there, if any
    std::string outcome;              // "" for success
    std::optional<std::size_t> kept;  // none: the earlier export stays as it was; else the
                                      // folder holds that many bytes of the new export
};

class ExportFaults : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(source_);
        fs::create_directory(mount_point_);
        mount_.emplace(source_.string(), mount_point_.string());
        if (!mount_->mounted()) GTEST_SKIP() << mount_->why_not();
    }
    void TearDown() override { mount_.reset(); }

    // Runs each case in a folder of its own and checks what it leaves there.
    void check(const Case& c) {
        SCOPED_TRACE(c.folder);
        const fs::path folder = source_ / c.folder;
        fs::create_directories(folder);
        if (!c.earlier.empty()) {
            std::ofstream(folder / EXPORT_FILE_NAME, std::ios::binary) << c.earlier;
        }
        const tarvok::FileNode root = tarvok::testing::wide_tree(300);  // some 14 KB
        const std::string fresh = fresh_export(root);
        const std::string outcome =
            describe(export_csv(root, (mount_point_ / c.folder / "scanned").string()));

        const fs::path target = mount_point_ / c.folder / EXPORT_FILE_NAME;
        EXPECT_EQ(outcome, c.outcome.empty() ? written_to(target.string()) : c.outcome);
        FolderContents expected;
        if (c.kept) {
            expected[std::string(EXPORT_FILE_NAME)] = fresh.substr(0, *c.kept);
        } else if (!c.earlier.empty()) {
            expected[std::string(EXPORT_FILE_NAME)] = c.earlier;
        }
        EXPECT_EQ(folder_contents(folder), expected);
    }

    static std::string fresh_export(const tarvok::FileNode& root) {
        TempDir dir;
        const auto outcome = export_csv(root, dir.str() + "/scanned");
        return outcome ? tarvok::testing::read_file(outcome.value()) : describe(outcome);
    }

private:
    TempDir dir_;
    fs::path source_ = dir_.path() / "source";
    fs::path mount_point_ = dir_.path() / "mount";
    std::optional<FaultMount> mount_;
};

TEST_F(ExportFaults, BesideTheEarlierExportAFailureLeavesItAsItWas) {
    const Case cases[] = {
        {"enospc-write", EARLIER, NO_SPACE, std::nullopt},
        {"enospc-write-2000", EARLIER, NO_SPACE, std::nullopt},
        {"eio-write-2000", EARLIER, IO_ERROR, std::nullopt},
        {"enospc-fsync", EARLIER, NO_SPACE, std::nullopt},
        {"eio-fsync", EARLIER, IO_ERROR, std::nullopt},
        {"enospc-rename", EARLIER, NO_SPACE, std::nullopt},
    };
    for (const Case& c : cases) check(c);
}

// Where no file can be made beside it, the export is written into the earlier one.
TEST_F(ExportFaults, WrittenInPlaceTheEarlierExportIsLostOnlyWithAWord) {
    constexpr std::size_t WHOLE = std::string::npos;
    const Case cases[] = {
        // Nothing to write into: nothing is made.
        {"eacces-create/none", "", failed_with(EACCES, "Permission denied (os error 13)"),
         std::nullopt},
        // The earlier export, shorter or longer than the new one, gives way to it whole.
        {"eacces-create/shorter", EARLIER, "", WHOLE},
        {"eacces-create/longer", std::string(300000, 'x'), "", WHOLE},
        // A full disk refuses the room first: the earlier export is untouched.
        {"eacces-create/enospc-write-2000", EARLIER, NO_SPACE, std::nullopt},
        // Failures after the first byte: what was written stays, and the message says so.
        {"eacces-create/eopnotsupp-fallocate/enospc-write-2000", EARLIER, NO_SPACE + OVERWRITTEN,
         2000},
        {"eacces-create/eio-write-2000", EARLIER, IO_ERROR + OVERWRITTEN, 2000},
        {"eacces-create/enospc-fsync", EARLIER, NO_SPACE + OVERWRITTEN, WHOLE},
    };
    for (const Case& c : cases) check(c);
}

}  // namespace
