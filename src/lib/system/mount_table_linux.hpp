#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvok {

// What is mounted strictly below the directory `root`, a canonical path, as `mountinfo`
// (/proc/self/mountinfo's text) tells it. Mount points are written there with space, tab,
// newline and backslash as octal escapes, which are undone. Where two are mounted at one
// point, the later one, which hides the other, counts.
struct MountsBelow {
    // The mount points of the kernel's own interfaces (proc, sysfs, devtmpfs, devpts, cgroup,
    // cgroup2, debugfs, tracefs, securityfs, pstore, bpf, configfs, efivarfs, fusectl, mqueue,
    // binfmt_misc), relative to `root`, in the table's order: they hold no files, only
    // lengths made up as they are asked for (/proc/kcore gives 128 TiB).
    std::vector<std::string> kernel_interfaces;
    // Whether every other file system below is a local disk's whose directories open from the
    // caches without waiting on anything: ext2/3/4, XFS, Btrfs, tmpfs or F2FS. Network and
    // user-space file systems answer from a server or a process.
    bool all_local = true;
};
MountsBelow mounts_below(std::string_view mountinfo, std::string_view root);

}  // namespace tarvok
