#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ios>
#include <string>
#include <system_error>

#include "scan_fixture.hpp"

namespace {

using scan_test::make_dir;
using scan_test::make_file;
using scan_test::TempDir;

constexpr uid_t NOBODY = 65534;

// Runs a scan of `root` as an unprivileged user in a child process (the tests run as root,
// who is never denied) and returns what the scan saw as text.
std::string scan_as_nobody(const std::string& root) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_fds[0]);
        std::string out;
        if (::setgroups(0, nullptr) == 0 && ::setresgid(NOBODY, NOBODY, NOBODY) == 0 &&
            ::setresuid(NOBODY, NOBODY, NOBODY) == 0) {
            tarvok::ScanProgress progress;
            const tarvok::ScanResult result = scan_test::scan(root, progress);
            out = scan_test::dump(result.root);
            out += "files " + std::to_string(progress.files_scanned.load()) + "\n";
            for (const tarvok::SkippedEntry& skipped : result.skipped_entries) {
                out += skipped.error_text + " | " + skipped.path.value_or("<no path>") + "\n";
            }
        } else {
            out = "could not drop privileges";
        }
        const ssize_t written = ::write(pipe_fds[1], out.data(), out.size());
        ::_exit(written == static_cast<ssize_t>(out.size()) ? 0 : 1);
    }
    ::close(pipe_fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
        out.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return out;
}

TEST(ScanPermissions, RecordsDeniedFilesAndDropsUnlistableDirectories) {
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

    const std::string& p = dir.path();
    const std::string expected =
        "D 5 [" + tarvok::root_name(p) + "] " + p + "\n" +  //
        "  D 5 [open] " + p + "/open\n" +                   //
        "    F 5 [a.txt] " + p + "/open/a.txt\n" +          //
        "  D 0 [locked] " + p + "/locked\n" +               //
        "  D 0 [noexec] " + p + "/noexec\n" +               //
        "    D 0 [sub] " + p + "/noexec/sub\n" +            //
        "files 1\n" +                                       //
        p + "/noexec/f1: Permission denied (os error 13) | " + p + "/noexec/f1\n" + p +
        "/noexec/f2: Permission denied (os error 13) | " + p + "/noexec/f2\n";
    EXPECT_EQ(scan_as_nobody(p), expected);
}

TEST(ScanPermissions, KnowsWhichErrorsAreDenials) {
    EXPECT_TRUE(tarvok::is_permission_denied(std::error_code(EACCES, std::generic_category())));
    EXPECT_TRUE(tarvok::is_permission_denied(std::error_code(EPERM, std::system_category())));
    EXPECT_FALSE(tarvok::is_permission_denied(std::error_code(ENOENT, std::generic_category())));
    EXPECT_FALSE(tarvok::is_permission_denied(std::error_code(ELOOP, std::system_category())));
    // Same number as EPERM, but not an operating-system error.
    EXPECT_FALSE(tarvok::is_permission_denied(std::make_error_code(std::io_errc::stream)));
    EXPECT_EQ(tarvok::os_error_text("/x/\xff", ENOENT),
              "/x/\uFFFD: No such file or directory (os error 2)");
}

}  // namespace
