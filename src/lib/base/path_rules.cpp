/*
 * Takes paths apart and joins them as pure text, without touching the file system. The prefix is
 * measured first, the root separator after it, and splitting, finding the containing folder and
 * naming the root all start from those two lengths. Under POSIX rules the prefix is 0, which lets
 * the same code serve both systems.
 */
#include "base/path_rules.hpp"

#include <algorithm>

#include "base/utf8.hpp"

namespace tarvok {
namespace {

bool is_drive(std::string_view path) {
    if (path.size() < 2 || path[1] != ':') return false;
    const char c = path[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_verbatim(std::string_view path) {
    return path.starts_with("\\\\?\\");
}

// The end of the component that starts at `from`: the next separator, or the end.
std::size_t component_end(std::string_view path, std::size_t from, bool backslash_only) {
    for (std::size_t i = from; i < path.size(); ++i) {
        if (path[i] == '\\' || (!backslash_only && path[i] == '/')) return i;
    }
    return path.size();
}

// \\?\ paths are taken literally: only the backslash separates, and "." is a name.
std::size_t windows_prefix_length(std::string_view path) {
    if (is_verbatim(path)) {
        const std::string_view rest = path.substr(4);
        if (rest.starts_with("UNC\\")) {
            const std::size_t server_end = component_end(path, 8, true);
            return server_end == path.size() ? server_end
                                             : component_end(path, server_end + 1, true);
        }
        if (is_drive(rest)) return 6;
        return component_end(path, 4, true);
    }
    const bool two_separators = path.size() > 2 && is_path_separator(path[0], OsRules::Windows) &&
                                is_path_separator(path[1], OsRules::Windows);
    if (two_separators && path[2] == '.' && path.size() > 3 &&
        is_path_separator(path[3], OsRules::Windows)) {
        return component_end(path, 4, false);  // \\.\device
    }
    // A third separator in a row means there is no server name, so \\\srv has no prefix, just a
    // root.
    if (two_separators && !is_path_separator(path[2], OsRules::Windows)) {
        // In \\srv\data\x the server ends at 5 and the share at 10. Without a share, the server
        // alone is the prefix.
        const std::size_t server_end = component_end(path, 2, false);
        return server_end == path.size() ? server_end : component_end(path, server_end + 1, false);
    }
    return is_drive(path) ? 2 : 0;
}

}  // namespace

std::size_t prefix_length(std::string_view path, OsRules rules) {
    return rules == OsRules::Windows ? windows_prefix_length(path) : 0;
}

std::size_t root_length(std::string_view path, OsRules rules) {
    const std::size_t prefix = prefix_length(path, rules);
    // C:\x has prefix 2 and root 3, while C:x has 2 for both, as no separator follows the drive.
    const bool rooted = prefix < path.size() && is_path_separator(path[prefix], rules);
    return prefix + (rooted ? 1 : 0);
}

void append_path_name(std::string& path, std::string_view name, OsRules rules) {
    // Only a path that is nothing but the drive counts; C:dir gets a separator like any other.
    const bool bare_drive = rules == OsRules::Windows && path.size() == 2 && is_drive(path);
    if (!path.empty() && !is_path_separator(path.back(), rules) && !bare_drive) {
        path.push_back(path_separator(rules));
    }
    path.append(name);
}

std::string join_path(std::string_view base, std::string_view name, OsRules rules) {
    std::string out;
    out.reserve(base.size() + 1 + name.size());
    out.append(base);
    append_path_name(out, name, rules);
    return out;
}

std::vector<std::string_view> split_components(std::string_view path, OsRules rules) {
    std::vector<std::string_view> parts;
    const std::size_t prefix = prefix_length(path, rules);
    const bool verbatim = rules == OsRules::Windows && is_verbatim(path);
    if (prefix > 0) parts.push_back(path.substr(0, prefix));
    std::size_t i = prefix;
    if (i < path.size() && is_path_separator(path[i], rules)) {
        // The root is normalised, so C:/x yields a backslash. The literal outlives the call,
        // whereas the other parts are views into `path` and last only as long as its text.
        parts.push_back(rules == OsRules::Windows ? "\\" : "/");
        i += 1;
    } else if (prefix == 0 && path.starts_with('.') &&
               (path.size() == 1 || is_path_separator(path[1], rules))) {
        parts.push_back(path.substr(0, 1));
        // The separator after the dot is left for the loop, which sees an empty part there and
        // drops it.
        i = 1;
    }
    while (i < path.size()) {
        // find() gives npos after the last separator; min() turns that into the path's end.
        const std::size_t end = rules == OsRules::Posix ? std::min(path.find('/', i), path.size())
                                                        : component_end(path, i, verbatim);
        const std::string_view part = path.substr(i, end - i);
        // a//b/./c gives a, b, c. In a verbatim path "." stays, being a name there.
        if (!part.empty() && (part != "." || verbatim)) parts.push_back(part);
        i = end + 1;
    }
    return parts;
}

std::string containing_folder(std::string_view path, OsRules rules) {
    // A floor for the three backward scans, so none of them eats into the prefix or root. For
    // /usr/lib// under POSIX rules the root is 1, the end drops to 8, the name starts at 5 and the
    // folder ends at 4: /usr.
    const std::size_t root = root_length(path, rules);
    std::size_t end = path.size();
    while (end > root && is_path_separator(path[end - 1], rules)) --end;
    std::size_t name_start = end;
    while (name_start > root && !is_path_separator(path[name_start - 1], rules)) --name_start;
    const std::string_view last = path.substr(name_start, end - name_start);
    if (last.empty() || last == "." || last == "..") return std::string(path);
    std::size_t folder_end = name_start;
    while (folder_end > root && is_path_separator(path[folder_end - 1], rules)) --folder_end;
    // Nothing stands before the name, as in a.txt, so it lies in the current folder.
    if (folder_end == 0) return ".";
    return std::string(path.substr(0, folder_end));
}

std::string root_name(std::string_view scanned_path, OsRules rules) {
    const auto parts = split_components(scanned_path, rules);
    const std::size_t prefix = prefix_length(scanned_path, rules);
    const bool rooted = root_length(scanned_path, rules) > prefix;
    const std::size_t root_parts = (prefix > 0 ? 1 : 0) + (rooted ? 1 : 0);
    if (parts.size() <= root_parts) return ".";
    const std::string_view last = parts.back();
    const bool is_normal = last != "." && last != "..";
    // The name is copied, since `last` is a view into the caller's text.
    return is_normal && is_valid_utf8(last) ? std::string(last) : std::string(".");
}

}  // namespace tarvok
