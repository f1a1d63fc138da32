#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvok {

// The way from a walk's root to the kernel's interfaces mounted below it (StorageBelow), as a
// tree of names. The job of a directory on that way points to its step (DirPlace::mounts), and
// the walk reads no directory whose step is a mount point: it shows as an empty directory.
// Every other directory, nearly all of them, carries a null pointer and costs nothing more.
struct KernelMounts {
    std::string name;  // raw, as the directory lists it
    bool mount_point = false;
    std::vector<KernelMounts> below;

    // The way from the root to each of `paths` (raw names joined by '/'); empty for none.
    [[nodiscard]] static KernelMounts ways_to(const std::vector<std::string>& paths);
    // The step to the subdirectory `name`, or null where no way leads through it.
    [[nodiscard]] const KernelMounts* step(std::string_view subdirectory) const;
    [[nodiscard]] bool empty() const { return below.empty(); }
};

}  // namespace tarvok
