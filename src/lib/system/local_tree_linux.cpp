/*
 * Answers true only when the root resolves, its file system has a listed type, and the mount table
 * can be read and shows nothing mounted below; a failure at any step answers false.
 */
#include <linux/magic.h>
#include <sys/vfs.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "system/local_tree.hpp"
#include "system/mount_table_linux.hpp"

namespace tarvok {

bool is_local_tree(std::string_view root_path) {
    // ext2 and ext3 share ext4's magic number, so one entry covers all three.
    constexpr std::array<decltype(statfs::f_type), 5> LOCAL{
        EXT4_SUPER_MAGIC, XFS_SUPER_MAGIC, BTRFS_SUPER_MAGIC, TMPFS_MAGIC, F2FS_SUPER_MAGIC};
    // The table gives mount points without symbolic links, so the root is resolved first.
    const std::unique_ptr<char, decltype(&std::free)> canonical(
        ::realpath(std::string(root_path).c_str(), nullptr), &std::free);
    struct statfs fs {};
    if (!canonical || ::statfs(canonical.get(), &fs) != 0) return false;
    if (std::find(LOCAL.begin(), LOCAL.end(), fs.f_type) == LOCAL.end()) return false;
    // Another file system mounted below could be any of the others.
    std::ifstream mounts("/proc/self/mountinfo");
    if (!mounts) return false;
    const std::string table(std::istreambuf_iterator<char>(mounts), {});
    return !table.empty() && !has_mount_below(table, canonical.get());
}

}  // namespace tarvok
