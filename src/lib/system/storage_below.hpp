#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvok {

// What a walk of `root_path` meets below it, as far as the system tells.
struct StorageBelow {
    // Whether every directory below lies on a local disk. Linux: ext2/3/4, XFS, Btrfs, tmpfs or
    // F2FS, and nothing else mounted below but the kernel's interfaces (network and user-space
    // file systems answer from a server or a process, and virtual ones may compute each
    // answer). Windows: a drive that is not a network share or mapped to one.
    bool local = false;
    // The kernel's own interfaces mounted below (Linux: proc, sysfs and the like, see
    // mount_table_linux.hpp; Windows has none): their paths relative to the root, raw names
    // joined by '/'. They hold no files, and the walk reads nothing of them.
    std::vector<std::string> kernel_interfaces;
};
[[nodiscard]] StorageBelow storage_below(std::string_view root_path);

}  // namespace tarvok
