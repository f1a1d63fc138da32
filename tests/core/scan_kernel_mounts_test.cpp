/*
 * Scans a temporary folder that has proc, sysfs and tmpfs mounted inside it and checks which of
 * their entries reach the tree. The folders must exist before they are mounted over, and the scan
 * runs while the mounts are held. One test meets the mounts from the folder above them, the other
 * starts inside a proc mount. A mount that fails skips the test instead of failing it.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "scan_fixture.hpp"

namespace {

using scan_test::dump;
using scan_test::make_dir;
using scan_test::make_file;
using scan_test::TempDir;

// A file system of `type` mounted at `path`, an empty folder, for the test's length. Mounting
// takes root, and a system that lets it: elsewhere nothing is mounted and why_not() says why.
class TestMount {
public:
    TestMount(const char* type, std::string path) : path_(std::move(path)) {
        // These types have no backing device, so the type name also fills the source argument.
        if (::mount(type, path_.c_str(), type, MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0) {
            mounted_ = true;
        } else {
            why_not_ = std::string("cannot mount ") + type + ": " + std::strerror(errno);
        }
    }
    // A copy would unmount the same path a second time.
    TestMount(const TestMount&) = delete;
    TestMount& operator=(const TestMount&) = delete;
    ~TestMount() {
        // Detaching works even while something still has the mount in use.
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    [[nodiscard]] bool mounted() const { return mounted_; }
    [[nodiscard]] const std::string& why_not() const { return why_not_; }

private:
    std::string path_;
    bool mounted_ = false;
    std::string why_not_;
};

// The kernel's interfaces hold no files, only lengths made up as they are asked for; a tmpfs
// holds real ones.
TEST(ScanKernelMounts, ShowsTheKernelsInterfacesBelowTheFolderEmptyAndReadsTmpfs) {
    TempDir dir;
    for (const char* name : {"proc", "sys", "tmp", "plain"}) make_dir(dir / name);
    make_file(dir / "plain/f", 4);
    // Declared after dir, so they are destroyed first and unmounted before the temporary folder
    // goes.
    const TestMount proc("proc", dir / "proc");
    const TestMount sys("sysfs", dir / "sys");
    const TestMount tmp("tmpfs", dir / "tmp");
    for (const TestMount* mount : {&proc, &sys, &tmp}) {
        if (!mount->mounted()) GTEST_SKIP() << mount->why_not();
    }
    // Written only once tmpfs is mounted: an earlier file would be hidden beneath the mount.
    make_file(dir / "tmp/t.txt", 7);

    tarvok::ScanProgress progress;
    const tarvok::ScanResult result = scan_test::scan(dir.str(), progress);
    const std::string& p = dir.str();
    // Larger siblings come first, and the root's 11 is 7 from tmp plus 4 from plain.
    EXPECT_EQ(dump(result.root), "D 11 [" + tarvok::root_name(p) + "] " + p + "\n" +  //
                                     "  D 7 [tmp] " + p + "/tmp\n" +                  //
                                     "    F 7 [t.txt] " + p + "/tmp/t.txt\n" +        //
                                     "  D 4 [plain] " + p + "/plain\n" +              //
                                     "    F 4 [f] " + p + "/plain/f\n" +              //
                                     "  D 0 [proc] " + p + "/proc\n" +                //
                                     "  D 0 [sys] " + p + "/sys\n");
    EXPECT_EQ(progress.files_scanned.load(), 2u);
    EXPECT_TRUE(result.skipped_entries.empty());
}

TEST(ScanKernelMounts, AStartFolderOnOneIsScannedAsAsked) {
    TempDir dir;
    make_dir(dir / "proc");
    const TestMount proc("proc", dir / "proc");
    if (!proc.mounted()) GTEST_SKIP() << proc.why_not();

    const tarvok::ScanResult result = scan_test::scan(dir / "proc/sys/fs");
    bool found = false;
    for (const tarvok::FileNode& child : result.root.children) found |= child.name == "file-max";
    EXPECT_TRUE(found) << dump(result.root);
}

}  // namespace
