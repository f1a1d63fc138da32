#pragma once

#include <string_view>

namespace tarvok {

// Whether every directory below `root_path` lies on a local disk. Linux: ext2/3/4, XFS, Btrfs,
// tmpfs or F2FS, with nothing else mounted below it (network and user-space file systems
// answer from a server or a process, and virtual ones may compute each answer). Windows: a
// drive that is not a network share or mapped to one.
[[nodiscard]] bool is_local_tree(std::string_view root_path);

}  // namespace tarvok
