#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/os_rules.hpp"

namespace tarvok {

// How paths are read: Windows accepts both separators, joins with a backslash and starts paths
// with drive and share prefixes (C:, \\server\share, \\?\C:); POSIX has '/' alone.

[[nodiscard]] constexpr char path_separator(OsRules rules = NATIVE_OS_RULES) {
    return rules == OsRules::Windows ? '\\' : '/';
}

[[nodiscard]] constexpr bool is_path_separator(char c, OsRules rules = NATIVE_OS_RULES) {
    return c == '/' || (rules == OsRules::Windows && c == '\\');
}

// The length of the drive or share prefix `path` starts with (C:, \\server\share, \\?\C:,
// \\?\UNC\server\share, \\.\device); always 0 on POSIX.
std::size_t prefix_length(std::string_view path, OsRules rules = NATIVE_OS_RULES);

// The length of what no name can be taken from: the prefix and the root separator after it.
std::size_t root_length(std::string_view path, OsRules rules = NATIVE_OS_RULES);

// The one rule by which every path the program shows or records is put together (details,
// tooltips, progress, skipped entries): `name` is appended to `path` after a separator, unless
// `path` is empty or already ends in one, or, on Windows, is a bare drive such as C:. That
// names the drive's current folder: C:x is a name in it, C:\x one in the drive's root.
void append_path_name(std::string& path, std::string_view name, OsRules rules = NATIVE_OS_RULES);

// `base` joined with `name` by append_path_name's rule.
std::string join_path(std::string_view base, std::string_view name,
                      OsRules rules = NATIVE_OS_RULES);

// The components of a path: the prefix as written, the root as the separator, a leading "."
// as itself; then every name, empty parts and interior "." dropped, ".." kept.
std::vector<std::string_view> split_components(std::string_view path,
                                               OsRules rules = NATIVE_OS_RULES);

// The folder the entry `path` names lies in: `path` without its last name and the separators
// before it; the root when the entry lies in one (/, C:\, \\server\share\, or a bare drive C:
// for C:x), "." for a name relative to the current folder. A path that names no entry (a root,
// "", a last component "." or "..") has no containing folder to give and comes back unchanged.
std::string containing_folder(std::string_view path, OsRules rules = NATIVE_OS_RULES);

// The root name rule: the last normal component of `scanned_path`, or "." when the path ends
// in a root or prefix, in "..", has no components, or its last component is not valid UTF-8.
std::string root_name(std::string_view scanned_path, OsRules rules = NATIVE_OS_RULES);

}  // namespace tarvok
