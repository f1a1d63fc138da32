// The path rules of both systems: split, join, root name, and where the export file goes.
// The first byte picks the system's rules and a base path; the rest is read both as one path
// and as names separated by NUL bytes, joined onto the base.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/path_rules.hpp"
#include "base/utf8.hpp"
#include "check.hpp"
#include "export/csv_export.hpp"
#include "export/export_file.hpp"

namespace {

using tarvok::OsRules;
using tarvok::fuzz::check;
using Parts = std::vector<std::string_view>;

constexpr std::array<std::string_view, 8> POSIX_BASES{"", "/", ".", "..", "//", "/a/", "a", "/a"};
constexpr std::array<std::string_view, 16> WINDOWS_BASES{"",
                                                         R"(\)",
                                                         "/",
                                                         ".",
                                                         "C:",
                                                         R"(c:\)",
                                                         "C:/",
                                                         R"(\\srv\sh)",
                                                         R"(\\srv\sh\)",
                                                         "//srv/sh",
                                                         R"(\\?\C:\)",
                                                         R"(\\?\UNC\srv\sh)",
                                                         R"(\\.\pipe)",
                                                         R"(..\up)",
                                                         R"(C:\a\)",
                                                         "d:rel"};

bool is_verbatim(std::string_view path, OsRules rules) {
    return rules == OsRules::Windows && path.starts_with(R"(\\?\)");
}

// The names a path holds after its prefix, its root and a leading ".".
Parts names_of(std::string_view path, OsRules rules) {
    Parts parts = tarvok::split_components(path, rules);
    const std::size_t prefix = tarvok::prefix_length(path, rules);
    const bool rooted = tarvok::root_length(path, rules) > prefix;
    std::size_t skip = (prefix > 0 ? 1 : 0) + (rooted ? 1 : 0);
    if (prefix == 0 && !rooted && !parts.empty() && parts.front() == ".") skip = 1;
    return {parts.begin() + static_cast<std::ptrdiff_t>(skip), parts.end()};
}

// A name a directory can hold: not empty, not ".", no separator; on Windows also no colon and
// no slash of either kind, even in a \\?\ path, where they would not separate.
bool is_name(std::string_view name, OsRules rules) {
    if (name.empty() || name == ".") return false;
    for (const char c : name) {
        if (c == '\0' || c == '/') return false;
        if (rules == OsRules::Windows && (c == '\\' || c == ':')) return false;
    }
    return true;
}

void check_one_path(std::string_view path, OsRules rules) {
    const std::size_t prefix = tarvok::prefix_length(path, rules);
    const std::size_t root = tarvok::root_length(path, rules);
    check(prefix <= root && root <= path.size() && root - prefix <= 1, "prefix, root and path nest",
          path);

    const Parts names = names_of(path, rules);
    const bool verbatim = is_verbatim(path, rules);
    for (const std::string_view name : names) {
        check(!name.empty() && (name != "." || verbatim), "no empty or interior . part", path);
        for (const char c : name) {
            check(verbatim ? c != '\\' : !tarvok::is_path_separator(c, rules),
                  "no separator inside a part", path);
        }
    }

    const std::string root_name = tarvok::root_name(path, rules);
    const bool named = root_name != ".";
    check(!named || (!names.empty() && root_name == names.back() && root_name != ".." &&
                     tarvok::is_valid_utf8(root_name)),
          "the root name is the last name, or .", path);

    const std::string file = tarvok::export_file_path(path, rules);
    check(file.ends_with(tarvok::EXPORT_FILE_NAME), "the export file has its name", path);
    check(file.starts_with(path.substr(0, root)), "the export file keeps the path's root", path);
    // A server named without a share (\\server) has no folder to write in: the name becomes
    // the share's, and the export fails there with the system's message.
    if (tarvok::prefix_length(file, rules) == file.size()) return;
    const std::string temporary = tarvok::temporary_path_beside(file, 0x0123456789abcdefu, rules);
    Parts expected = names_of(file, rules);
    check(!expected.empty() && expected.back() == tarvok::EXPORT_FILE_NAME,
          "the export file is a name in a folder", path);
    const std::string hidden = ".tarvok-scan-export.csv.fedcba9876543210.tmp";
    expected.back() = hidden;
    check(names_of(temporary, rules) == expected &&
              temporary.substr(0, temporary.size() - hidden.size()) ==
                  file.substr(0, file.size() - tarvok::EXPORT_FILE_NAME.size()),
          "the temporary file is beside the export file", path);
}

void check_joined(std::string_view base, std::string_view rest, OsRules rules) {
    Parts names;
    std::string joined(base);
    for (std::size_t start = 0; start <= rest.size();) {
        const std::size_t end = std::min(rest.find('\0', start), rest.size());
        const std::string_view name = rest.substr(start, end - start);
        start = end + 1;
        if (!is_name(name, rules)) continue;
        names.push_back(name);
        joined = tarvok::join_path(joined, name, rules);
    }
    Parts expected = names_of(base, rules);
    expected.insert(expected.end(), names.begin(), names.end());
    check(names_of(joined, rules) == expected, "splitting a joined path gives its parts", joined);
    const std::size_t prefix = tarvok::prefix_length(base, rules);
    check(tarvok::prefix_length(joined, rules) == prefix, "joining keeps the base's prefix",
          joined);
    // A relative base stays relative, on a drive too (C:x is in that drive's current folder);
    // a share (\\server\share) is absolute whether or not its root separator is written.
    const bool drive = prefix == 2 && base[1] == ':';
    const auto rooted = [&](std::string_view path) {
        return tarvok::root_length(path, rules) > prefix;
    };
    check(names.empty() || (prefix > 0 && !drive) || rooted(joined) == rooted(base),
          "joining neither roots nor unroots a relative base", joined);
    if (names.empty()) return;
    const std::string_view last = names.back();
    const bool normal = last != ".." && last != "." && tarvok::is_valid_utf8(last);
    check(tarvok::root_name(joined, rules) == (normal ? last : "."),
          "the root name of a joined path is its last name", joined);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const OsRules rules = (data[0] & 1) != 0 ? OsRules::Windows : OsRules::Posix;
    const std::string_view rest = tarvok::fuzz::as_text(data + 1, size - 1);
    const std::size_t pick = data[0] >> 1;
    const std::string_view base = rules == OsRules::Windows
                                      ? WINDOWS_BASES[pick % WINDOWS_BASES.size()]
                                      : POSIX_BASES[pick % POSIX_BASES.size()];
    check_one_path(rest, rules);
    check_joined(base, rest, rules);
    return 0;
}
