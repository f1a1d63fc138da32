#pragma once

#include <string>
#include <string_view>

namespace tarvok {

// The \\?\ form of `full`, a path as Windows' GetFullPathNameW gives it (absolute, backslashes,
// no "." or ".." left): C:\x becomes \\?\C:\x and \\server\share\x becomes
// \\?\UNC\server\share\x. A path already in a device form (\\?\..., \\.\...), which is what
// the system makes of one typed with forward slashes such as //?/C:/x, is kept as it is, so the
// form of a form is itself. Written for any code unit: Windows uses it on its wide paths
// (long_path_windows.cpp), and every system can test it.
template <class Char>
std::basic_string<Char> verbatim_form(std::basic_string_view<Char> full) {
    const auto is = [&](std::size_t i, char c) {
        return i < full.size() && full[i] == static_cast<Char>(c);
    };
    const auto literal = [](std::string_view text) {
        return std::basic_string<Char>(text.begin(), text.end());
    };
    if (is(0, '\\') && is(1, '\\') && (is(2, '?') || is(2, '.')) && is(3, '\\')) {
        return std::basic_string<Char>(full);
    }
    const bool unc = is(0, '\\') && is(1, '\\');
    std::basic_string<Char> out = literal(unc ? "\\\\?\\UNC\\" : "\\\\?\\");
    out += full.substr(unc ? 2 : 0);
    return out;
}

}  // namespace tarvok
