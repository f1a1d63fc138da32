/*
 * Decides whether a tree lies wholly on one of a few local file systems. is_local_tree resolves
 * the path, checks its file system's magic number and hands the kernel's mount table to
 * has_mount_below, which compares each line's unescaped mount point with the root. A failure to
 * resolve, query or open gives false.
 */
#include "system/mount_table_linux.hpp"

#include <linux/magic.h>
#include <sys/vfs.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace tarvok {
namespace {

// The mount point is the fifth field of a line: "36 35 98:0 /mnt1 /mnt/parent rw ...".
std::string_view mount_point_field(std::string_view line) {
    for (int field = 0; field < 4; ++field) {
        const std::size_t space = line.find(' ');
        // A line with fewer than five fields gives an empty mount point, which is below no root.
        if (space == std::string_view::npos) return {};
        line.remove_prefix(space + 1);
    }
    return line.substr(0, line.find(' '));
}

std::string unescaped(std::string_view field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const bool octal =
            field[i] == '\\' && i + 3 < field.size() &&
            field.substr(i + 1, 3).find_first_not_of("01234567") == std::string_view::npos;
        if (!octal) {
            text.push_back(field[i]);
            continue;
        }
        // For \040 this is 0 * 64 + 4 * 8 + 0 = 32, a space.
        text.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                         (field[i + 3] - '0')));
        i += 3;
    }
    return text;
}

bool is_strictly_below(std::string_view path, std::string_view root) {
    // "/" already ends in the slash that the general test looks for after the root.
    if (root == "/") return path.size() > 1 && path.front() == '/';
    // The slash test keeps /mnt2/a from counting as below /mnt.
    return path.size() > root.size() + 1 && path.starts_with(root) && path[root.size()] == '/';
}

}  // namespace

bool has_mount_below(std::string_view mountinfo, std::string_view root) {
    while (!mountinfo.empty()) {
        const std::size_t end = mountinfo.find('\n');
        const std::string_view line = mountinfo.substr(0, end);
        mountinfo.remove_prefix(end == std::string_view::npos ? mountinfo.size() : end + 1);
        if (is_strictly_below(unescaped(mount_point_field(line)), root)) return true;
    }
    return false;
}

bool is_local_tree(std::string_view root_path) {
    constexpr std::array<decltype(statfs::f_type), 5> LOCAL{
        EXT4_SUPER_MAGIC, XFS_SUPER_MAGIC, BTRFS_SUPER_MAGIC, TMPFS_MAGIC, F2FS_SUPER_MAGIC};
    // Mount points are listed with symbolic links resolved, so the root must be too before the
    // texts are compared.
    const std::unique_ptr<char, decltype(&std::free)> canonical(
        ::realpath(std::string(root_path).c_str(), nullptr), &std::free);
    struct statfs fs {};
    if (!canonical || ::statfs(canonical.get(), &fs) != 0) return false;
    if (std::find(LOCAL.begin(), LOCAL.end(), fs.f_type) == LOCAL.end()) return false;
    // Another file system mounted below could be any of the others.
    std::ifstream mounts("/proc/self/mountinfo");
    if (!mounts) return false;
    const std::string table(std::istreambuf_iterator<char>(mounts), {});
    // has_mount_below finds nothing in an empty table, so that case is ruled out first rather than
    // taken as local.
    return !table.empty() && !has_mount_below(table, canonical.get());
}

}  // namespace tarvok
