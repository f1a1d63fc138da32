/*
 * Joins the type of the root's own file system with what the mount table shows below it. A root
 * that does not resolve gives the default result: not local, no interfaces. A failed statfs only
 * makes the tree not local; the interfaces are still gathered.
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

#include "system/mount_table_linux.hpp"
#include "system/storage_below.hpp"

namespace tarvok {

StorageBelow storage_below(std::string_view root_path) {
    constexpr std::array<decltype(statfs::f_type), 5> LOCAL{
        EXT4_SUPER_MAGIC, XFS_SUPER_MAGIC, BTRFS_SUPER_MAGIC, TMPFS_MAGIC, F2FS_SUPER_MAGIC};
    const std::unique_ptr<char, decltype(&std::free)> canonical(
        ::realpath(std::string(root_path).c_str(), nullptr), &std::free);
    if (!canonical) return {};
    struct statfs fs {};
    const bool root_local = ::statfs(canonical.get(), &fs) == 0 &&
                            std::find(LOCAL.begin(), LOCAL.end(), fs.f_type) != LOCAL.end();
    std::ifstream table_file("/proc/self/mountinfo");
    // A file that did not open reads as empty text, for which all_local stays true, hence the
    // emptiness test in the result.
    const std::string table(std::istreambuf_iterator<char>(table_file), {});
    MountsBelow mounts = mounts_below(table, canonical.get());
    // Without the table, whatever is mounted below is unknown.
    return {root_local && !table.empty() && mounts.all_local, std::move(mounts.kernel_interfaces)};
}

}  // namespace tarvok
