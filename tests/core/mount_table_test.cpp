#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "scan_fixture.hpp"
#include "system/local_tree.hpp"
#include "system/mount_table_linux.hpp"

namespace {

// Lines as /proc/self/mountinfo writes them; only the fifth field, the mount point, counts.
constexpr std::string_view TABLE =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
    "40 22 8:2 / /home rw,relatime shared:20 - ext4 /dev/sda2 rw\n"
    "41 40 0:45 / /home/ann/my\\040disk rw,nosuid shared:30 - fuse.sshfs ann@nas: rw\n"
    "42 40 0:46 / /home/annex/nas rw shared:31 - nfs nas:/export rw\n"
    "43 41 0:47 / /home/ann/my\\040disk/inner rw - tmpfs tmpfs rw";

TEST(MountTable, FindsAFileSystemMountedStrictlyBelowARoot) {
    const struct {
        std::string_view root;
        bool expected;
    } cases[] = {
        {"/", true},                  // everything mounted is below the root of all
        {"/home", true},              // /home/ann/my disk, /home/annex/nas
        {"/home/ann/my disk", true},  // below it, written with an escaped space
        {"/home/ann/my\\040disk", false},
        {"/home/annex/nas", false},  // a mount point itself has nothing below it
        {"/home/an", false},         // a prefix of a name is no parent
        {"/proc", false},
        {"/srv", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tarvok::has_mount_below(TABLE, c.root), c.expected) << c.root;
    }
    EXPECT_FALSE(tarvok::has_mount_below("", "/"));
    EXPECT_FALSE(tarvok::has_mount_below("malformed line\n", "/"));
}

TEST(MountTable, AFolderThatCannotBeResolvedIsNotOpenedEarly) {
    scan_test::TempDir dir;
    EXPECT_FALSE(tarvok::is_local_tree(dir / "missing"));
}

}  // namespace
