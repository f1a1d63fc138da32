// The \\?\ form Windows opens every path in, from the absolute path the system makes of a
// typed one. The bytes stand for that absolute path (a code unit each).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/path_rules.hpp"
#include "check.hpp"
#include "system/long_path_form.hpp"

namespace {

using tarvok::OsRules;
using tarvok::fuzz::check;

// The components after the prefix.
std::vector<std::string_view> after_prefix(std::string_view path) {
    auto parts = tarvok::split_components(path, OsRules::Windows);
    if (tarvok::prefix_length(path, OsRules::Windows) > 0) parts.erase(parts.begin());
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view full = tarvok::fuzz::as_text(data, size);
    const std::string verbatim = tarvok::verbatim_form(full);
    check(verbatim.starts_with(R"(\\?\)") || verbatim.starts_with(R"(\\.\)"),
          "the form is a device path", full);
    check(tarvok::verbatim_form(std::string_view(verbatim)) == verbatim,
          "the form of a form is itself", full);

    // What GetFullPathNameW gives for a drive or a share: backslashes only, no . or .. left.
    const bool drive = full.size() >= 3 && full[1] == ':' && full[2] == '\\' &&
                       ((full[0] >= 'A' && full[0] <= 'Z') || (full[0] >= 'a' && full[0] <= 'z'));
    const bool share = full.starts_with(R"(\\)") && full.size() > 2 && full[2] != '?' &&
                       full[2] != '.' && full[2] != '\\';
    if ((!drive && !share) || full.find('/') != std::string_view::npos) return 0;
    const std::size_t prefix = tarvok::prefix_length(full, OsRules::Windows);
    for (std::size_t start = prefix + 1; start < full.size();) {
        const std::size_t end = std::min(full.find('\\', start), full.size());
        const std::string_view part = full.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return 0;
        start = end + 1;
    }
    const std::string expected_prefix =
        drive ? R"(\\?\)" + std::string(full.substr(0, 2))
              : R"(\\?\UNC\)" + std::string(full.substr(2, prefix - 2));
    check(verbatim.substr(0, tarvok::prefix_length(verbatim, OsRules::Windows)) == expected_prefix,
          "the drive or share is kept", full);
    check(after_prefix(verbatim) == after_prefix(full), "the same names follow it", full);
    return 0;
}
