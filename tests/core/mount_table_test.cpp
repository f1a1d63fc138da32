#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "scan_fixture.hpp"
#include "system/mount_table_linux.hpp"
#include "system/storage_below.hpp"

namespace {

// Lines as /proc/self/mountinfo writes them: the fifth field is the mount point, the one after
// the lone "-" the file system's type.
constexpr std::string_view TABLE =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
    "24 22 0:22 / /sys rw,nosuid shared:2 - sysfs sysfs rw\n"
    "25 24 0:6 / /sys/kernel/debug rw shared:3 - debugfs debugfs rw\n"
    "26 22 0:5 / /dev rw,nosuid shared:4 - devtmpfs udev rw,size=8G\n"
    "27 22 0:25 / /run rw,nosuid shared:5 - tmpfs tmpfs rw\n"
    "40 22 8:2 / /home rw,relatime shared:20 - ext4 /dev/sda2 rw\n"
    "41 40 0:45 / /home/ann/my\\040disk rw,nosuid shared:30 - fuse.sshfs ann@nas: rw\n"
    "42 40 0:46 / /home/annex/nas rw shared:31 - nfs nas:/export rw\n"
    "43 41 0:47 / /home/ann/my\\040disk/inner rw - tmpfs tmpfs rw\n"
    "44 22 0:48 / /srv/data rw - proc proc rw\n"
    "45 22 8:3 / /srv/data rw - xfs /dev/sda3 rw";

TEST(MountTable, FindsTheKernelsInterfacesAndWhetherTheRestIsLocalBelowARoot) {
    const struct {
        std::string_view root;
        std::vector<std::string> kernel;
        bool all_local;
    } cases[] = {
        {"/", {"proc", "sys", "sys/kernel/debug", "dev"}, false},
        {"/sys", {"kernel/debug"}, true},  // the root's own file system is not below it
        {"/home", {}, false},              // /home/ann/my disk, /home/annex/nas
        {"/home/ann/my disk", {}, true},   // written with an escaped space; tmpfs below
        {"/home/ann/my\\040disk", {}, true},
        {"/home/an", {}, true},  // a prefix of a name is no parent
        {"/srv", {}, true},      // the later mount at /srv/data hides the earlier
        {"/run", {}, true},
    };
    for (const auto& c : cases) {
        const tarvok::MountsBelow mounts = tarvok::mounts_below(TABLE, c.root);
        EXPECT_EQ(mounts.kernel_interfaces, c.kernel) << c.root;
        EXPECT_EQ(mounts.all_local, c.all_local) << c.root;
    }
    for (const std::string_view table : {std::string_view(), std::string_view("malformed\n")}) {
        const tarvok::MountsBelow mounts = tarvok::mounts_below(table, "/");
        EXPECT_TRUE(mounts.kernel_interfaces.empty());
        EXPECT_TRUE(mounts.all_local);
    }
}

TEST(MountTable, AFolderThatCannotBeResolvedIsNoLocalTree) {
    scan_test::TempDir dir;
    EXPECT_FALSE(tarvok::storage_below(dir / "missing").local);
}

}  // namespace
