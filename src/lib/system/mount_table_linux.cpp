/*
 * Turns the text of the mount table into what lies strictly below a root. Each line is cut into
 * mount point and type, the point is unescaped and made relative to the root, and a later mount at
 * the same point replaces the earlier type. Types are judged only after the whole table is read:
 * kernel interfaces are listed, local disks pass, and other types clear all_local.
 */
#include "system/mount_table_linux.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace tarvok {
namespace {

constexpr std::array<std::string_view, 16> KERNEL_INTERFACES{
    "proc",     "sysfs",   "devtmpfs",   "devpts",     "cgroup", "cgroup2",
    "debugfs",  "tracefs", "securityfs", "pstore",     "bpf",    "configfs",
    "efivarfs", "fusectl", "mqueue",     "binfmt_misc"};
constexpr std::array<std::string_view, 7> LOCAL_DISKS{"ext2",  "ext3",  "ext4", "xfs",
                                                      "btrfs", "tmpfs", "f2fs"};

// The fields of a line: "36 35 98:0 /mnt1 /mnt/parent rw,noatime shared:1 - ext3 /dev/root rw":
// the mount point is the fifth, the type the first after the lone "-" that ends the optional
// ones.
struct Line {
    // Both are views into the table's text, still escaped.
    std::string_view mount_point;
    std::string_view type;
};

// Cuts the first field off `rest`; a last field with no space after it leaves `rest` empty.
std::string_view next_field(std::string_view& rest) {
    const std::size_t space = std::min(rest.find(' '), rest.size());
    const std::string_view field = rest.substr(0, space);
    rest.remove_prefix(std::min(space + 1, rest.size()));
    return field;
}

Line read_line(std::string_view rest) {
    Line line;
    for (int field = 0; field < 6 && !rest.empty(); ++field) {
        const std::string_view value = next_field(rest);
        if (field == 4) line.mount_point = value;
    }
    // The optional fields vary in number and may be absent, so the type is found by the dash, not
    // by position. A line without a dash keeps an empty type, which counts as not local.
    while (!rest.empty()) {
        if (next_field(rest) == "-") {
            line.type = next_field(rest);
            break;
        }
    }
    return line;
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
        // For example, \040 gives 0 * 64 + 4 * 8 + 0 = 32, a space.
        text.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                         (field[i + 3] - '0')));
        i += 3;
    }
    return text;
}

// `path` relative to `root` where it lies strictly below it, else nothing.
std::optional<std::string_view> below(std::string_view path, std::string_view root) {
    // "/" already ends in the slash that the general test looks for after the root.
    if (root == "/") {
        if (path.size() > 1 && path.front() == '/') return path.substr(1);
        return std::nullopt;
    }
    // The slash keeps siblings out: below /mnt/a, /mnt/a/b gives "b", while /mnt/ab gives nothing.
    if (path.size() > root.size() + 1 && path.starts_with(root) && path[root.size()] == '/')
        return path.substr(root.size() + 1);
    return std::nullopt;
}

template <std::size_t N>
bool is_one_of(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

MountsBelow mounts_below(std::string_view mountinfo, std::string_view root) {
    // Each mount point below, with the type of the last file system mounted there.
    std::vector<std::pair<std::string, std::string>> found;
    while (!mountinfo.empty()) {
        const std::size_t end = std::min(mountinfo.find('\n'), mountinfo.size());
        const Line line = read_line(mountinfo.substr(0, end));
        mountinfo.remove_prefix(std::min(end + 1, mountinfo.size()));
        const std::string point = unescaped(line.mount_point);
        const std::optional<std::string_view> relative = below(point, root);
        if (!relative) continue;
        std::string type = unescaped(line.type);
        const auto same = std::find_if(found.begin(), found.end(),
                                       [&](const auto& mount) { return mount.first == *relative; });
        if (same != found.end()) {
            same->second = std::move(type);
        } else {
            found.emplace_back(std::string(*relative), std::move(type));
        }
    }
    MountsBelow mounts;
    // Judged only now, so that a hidden network mount does not clear all_local.
    for (auto& [path, type] : found) {
        if (is_one_of(KERNEL_INTERFACES, type)) {
            mounts.kernel_interfaces.push_back(std::move(path));
        } else if (!is_one_of(LOCAL_DISKS, type)) {
            mounts.all_local = false;
        }
    }
    return mounts;
}

}  // namespace tarvok
