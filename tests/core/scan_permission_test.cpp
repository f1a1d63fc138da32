#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ios>
#include <string>
#include <system_error>

#include "as_nobody.hpp"
#include "scan_fixture.hpp"
#include "system/os_error.hpp"

namespace {

using scan_test::make_dir;
using scan_test::make_file;
using scan_test::TempDir;

// What a scan of `root` saw, as text, when run by an unprivileged user.
std::string scan_as_nobody(const std::string& root) {
    // Everything is turned to text inside the callback, so a plain string is all that leaves it.
    // The error text already starts with the path, which is why a skipped entry shows its path
    // twice, once on each side of the bar.
    return tarvok::testing::as_nobody([&] {
        tarvok::ScanProgress progress;
        const tarvok::ScanResult result = scan_test::scan(root, progress);
        std::string out = scan_test::dump(result.root);
        out += "files " + std::to_string(progress.files_scanned.load()) + "\n";
        for (const tarvok::SkippedEntry& skipped : result.skipped_entries) {
            out += skipped.error_text + " | " + skipped.path.value_or("<no path>") + "\n";
        }
        return out;
    });
}

// A directory that may not be listed, and one inside a directory that may not be entered, are
// skipped entries with their paths, as are files whose metadata is denied: in the order the
// walk meets them.
TEST(ScanPermissions, RecordsDeniedFilesAndDirectories) {
    TempDir dir;
    make_dir(dir / "open");
    make_file(dir / "open/a.txt", 5);
    make_dir(dir / "locked");  // cannot be listed at all
    make_file(dir / "locked/secret", 9);
    make_dir(dir / "noexec");  // names can be read, metadata cannot
    make_file(dir / "noexec/f1", 3);
    make_file(dir / "noexec/f2", 4);
    make_dir(dir / "noexec/sub");
    ASSERT_EQ(::chmod((dir / "locked").c_str(), 0700), 0);
    ASSERT_EQ(::chmod((dir / "noexec").c_str(), 0744), 0);

    const std::string& p = dir.str();
    const std::string denied = ": Permission denied (os error 13) | ";
    const std::string expected = "D 5 [" + tarvok::root_name(p) + "] " + p + "\n" +  //
                                 "  D 5 [open] " + p + "/open\n" +                   //
                                 "    F 5 [a.txt] " + p + "/open/a.txt\n" +          //
                                 "  D 0 [locked] " + p + "/locked\n" +               //
                                 "  D 0 [noexec] " + p + "/noexec\n" +               //
                                 "    D 0 [sub] " + p + "/noexec/sub\n" +            //
                                 "files 1\n" +                                       //
                                 p + "/locked" + denied + p + "/locked\n" +          //
                                 p + "/noexec/f1" + denied + p + "/noexec/f1\n" +    //
                                 p + "/noexec/f2" + denied + p + "/noexec/f2\n" +    //
                                 p + "/noexec/sub" + denied + p + "/noexec/sub\n";
    EXPECT_EQ(scan_as_nobody(p), expected);
}

// A directory of files alone is read in the order of their sizes, not names; once its files
// turn out unreadable, they are reported in name order all the same.
TEST(ScanPermissions, ReportsDeniedFilesOfAFilesOnlyDirectoryInNameOrder) {
    TempDir dir;
    make_dir(dir / "files");
    const std::string& p = dir.str();
    std::string expected = "D 0 [" + tarvok::root_name(p) + "] " + p + "\n" + "  D 0 [files] " + p +
                           "/files\nfiles 0\n";
    // The expected lines are appended in this order, so the list must stay sorted by bytes: "Zeta"
    // comes before "alpha" because capitals precede small letters.
    for (const char* name :
         {"Zeta", "alpha", "beta", "delta", "epsilon", "eta", "gamma", "iota", "kappa", "theta"}) {
        make_file(dir / ("files/" + std::string(name)), 7);
        const std::string path = p + "/files/" + name;
        expected += path + ": Permission denied (os error 13) | " + path + "\n";
    }
    ASSERT_EQ(::chmod((dir / "files").c_str(), 0744), 0);
    EXPECT_EQ(scan_as_nobody(p), expected);
}

TEST(ScanPermissions, KnowsWhichErrorsAreDenials) {
    // Each of the two denial codes is given in a different category, as both can carry errno
    // values on POSIX.
    EXPECT_TRUE(tarvok::is_permission_denied(std::error_code(EACCES, std::generic_category())));
    EXPECT_TRUE(tarvok::is_permission_denied(std::error_code(EPERM, std::system_category())));
    EXPECT_FALSE(tarvok::is_permission_denied(std::error_code(ENOENT, std::generic_category())));
    EXPECT_FALSE(tarvok::is_permission_denied(std::error_code(ELOOP, std::system_category())));
    // Same number as EPERM, but not an operating-system error.
    EXPECT_FALSE(tarvok::is_permission_denied(std::make_error_code(std::io_errc::stream)));
    // The byte 0xFF is never valid UTF-8, so it is shown as one replacement character.
    EXPECT_EQ(tarvok::os_error_text("/x/\xff", ENOENT),
              "/x/\uFFFD: No such file or directory (os error 2)");
}

}  // namespace
