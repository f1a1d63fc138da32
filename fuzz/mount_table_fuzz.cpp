// The mount-table reader, on text as /proc/self/mountinfo gives it. The input holds a table
// and, after its first NUL, a folder; from the folder a canonical path is made (as the scan's
// resolved start folder is), and from the table's bytes a mount point, written into a line the
// way the kernel escapes it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.hpp"
#include "system/mount_table_linux.hpp"

namespace {

using tarvok::fuzz::check;

// `text` as an absolute path with no empty, "." or ".." component and no trailing slash.
std::string canonical(std::string_view text) {
    std::string path;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('/', start), text.size());
        const std::string_view name = text.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == "." || name == "..") continue;
        path += '/';
        for (const char c : name) path += c == '\0' ? '_' : c;
    }
    return path.empty() ? "/" : path;
}

// How the kernel writes a mount point into the table: space, tab, newline and backslash as
// three octal digits.
std::string escaped(std::string_view path) {
    std::string out;
    for (const char c : path) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
            const auto byte = static_cast<unsigned char>(c);
            out += '\\';
            out += static_cast<char>('0' + (byte >> 6));
            out += static_cast<char>('0' + ((byte >> 3) & 7));
            out += static_cast<char>('0' + (byte & 7));
        } else {
            out += c;
        }
    }
    return out;
}

bool strictly_below(std::string_view path, std::string_view folder) {
    if (folder == "/") return path != "/";
    return path.size() > folder.size() + 1 && path.starts_with(folder) &&
           path[folder.size()] == '/';
}

std::string parent_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = tarvok::fuzz::as_text(data, size);
    const std::size_t split = std::min(input.find('\0'), input.size());
    const std::string_view table = input.substr(0, split);
    const std::string folder = canonical(input.substr(std::min(split + 1, input.size())));

    // Lines are read one by one: the table answers as any of its lines would.
    const bool below = tarvok::has_mount_below(table, folder);
    bool any_line = false;
    for (std::size_t start = 0; start <= table.size() && !any_line;) {
        const std::size_t end = std::min(table.find('\n', start), table.size());
        any_line = tarvok::has_mount_below(table.substr(start, end - start), folder);
        start = end + 1;
    }
    check(below == any_line, "the table answers as one of its lines", input);
    check(!below || folder == "/" || tarvok::has_mount_below(table, parent_of(folder)),
          "a mount below a folder is below its parent too", input);

    const std::string mount_point = canonical(table);
    const std::string line =
        "36 35 98:0 / " + escaped(mount_point) + " rw,relatime shared:1 - ext4 /dev/sda1 rw";
    check(tarvok::has_mount_below(line, folder) == strictly_below(mount_point, folder),
          "an escaped mount point is read back", line + " for " + folder);
    return 0;
}
