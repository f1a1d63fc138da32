/*
 * Merges slash-joined paths into one tree, where paths with a common beginning share its steps,
 * for descending name by name.
 */
#include "walk/kernel_mounts.hpp"

#include <algorithm>

namespace tarvok {

KernelMounts KernelMounts::ways_to(const std::vector<std::string>& paths) {
    KernelMounts root;
    for (const std::string& path : paths) {
        KernelMounts* at = &root;
        for (std::size_t start = 0; start <= path.size();) {
            // Without another slash the part ends at the path's size: for "a/b", start goes 0, 2,
            // 4, and 4 ends the loop.
            const std::size_t end = std::min(path.find('/', start), path.size());
            const std::string_view part = std::string_view(path).substr(start, end - start);
            start = end + 1;
            if (part.empty()) continue;
            auto next = std::find_if(at->below.begin(), at->below.end(),
                                     [&](const KernelMounts& step) { return step.name == part; });
            if (next == at->below.end()) {
                at->below.push_back({std::string(part), false, {}});
                // push_back may move the steps, which invalidates the old iterator.
                next = at->below.end() - 1;
            }
            at = &*next;
        }
        // A path without parts, such as "/", marks nothing.
        if (at != &root) at->mount_point = true;
    }
    return root;
}

const KernelMounts* KernelMounts::step(std::string_view subdirectory) const {
    const auto next = std::find_if(below.begin(), below.end(), [&](const KernelMounts& step) {
        return step.name == subdirectory;
    });
    // Points into `below`, so changing that vector can invalidate it.
    return next == below.end() ? nullptr : &*next;
}

}  // namespace tarvok
