#pragma once

#include <string_view>

namespace tarvok {

// Whether `mountinfo`, as /proc/self/mountinfo gives it, has a file system mounted anywhere
// strictly below the directory `root`, a canonical path. Mount points are written there with
// space, tab, newline and backslash as octal escapes, which are undone before comparing.
bool has_mount_below(std::string_view mountinfo, std::string_view root);

// Whether every directory below `root_path` is on a local file system whose directories open
// from the caches without waiting on anything: ext2/3/4, XFS, Btrfs, tmpfs or F2FS, with nothing
// else mounted below it. Network and user-space file systems answer an open from a server or a
// process, and virtual ones may compute it.
bool is_local_tree(std::string_view root_path);

}  // namespace tarvok
