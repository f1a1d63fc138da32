#include "system/mount_table_linux.hpp"

#include <string>

namespace tarvok {
namespace {

// The mount point is the fifth field of a line: "36 35 98:0 /mnt1 /mnt/parent rw ...".
std::string_view mount_point_field(std::string_view line) {
    for (int field = 0; field < 4; ++field) {
        const std::size_t space = line.find(' ');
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
        text.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                         (field[i + 3] - '0')));
        i += 3;
    }
    return text;
}

bool is_strictly_below(std::string_view path, std::string_view root) {
    if (root == "/") return path.size() > 1 && path.front() == '/';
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

}  // namespace tarvok
