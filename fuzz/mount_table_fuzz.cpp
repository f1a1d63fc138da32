// The mount-table reader, on text as /proc/self/mountinfo gives it. The input holds a table
// and, after its first NUL, a folder; from the folder a canonical path is made (as the scan's
// resolved start folder is), and from the table's bytes a mount point, written into a line the
// way the kernel escapes it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

    // Lines are read one by one: a kernel's interface below comes from one of its lines, and
    // whatever is below a folder is below its parent too, one name further down.
    const tarvok::MountsBelow below = tarvok::mounts_below(table, folder);
    if (folder != "/") {
        const std::string parent = parent_of(folder);
        const std::string name = folder.substr(parent.size() == 1 ? 1 : parent.size() + 1);
        const tarvok::MountsBelow above = tarvok::mounts_below(table, parent);
        check(!above.all_local || below.all_local, "what is local below a parent is below it",
              input);
        for (const std::string& path : below.kernel_interfaces) {
            const bool found =
                std::find(above.kernel_interfaces.begin(), above.kernel_interfaces.end(),
                          name + "/" + path) != above.kernel_interfaces.end();
            check(found, "a kernel's interface below a folder is below its parent", input);
        }
    }

    const std::string mount_point = canonical(table);
    for (const std::string_view type : {"ext4", "proc", "nfs"}) {
        const std::string line = "36 35 98:0 / " + escaped(mount_point) +
                                 " rw,relatime shared:1 - " + std::string(type) + " /dev/x rw";
        const tarvok::MountsBelow one = tarvok::mounts_below(line, folder);
        const bool is_below = strictly_below(mount_point, folder);
        const std::string relative =
            is_below ? mount_point.substr(folder == "/" ? 1 : folder.size() + 1) : "";
        check(one.kernel_interfaces == (is_below && type == "proc"
                                            ? std::vector<std::string>{relative}
                                            : std::vector<std::string>{}),
              "an escaped kernel interface is read back", line + " for " + folder);
        check(one.all_local == (!is_below || type != "nfs"), "a type is read back",
              line + " for " + folder);
    }
    return 0;
}
