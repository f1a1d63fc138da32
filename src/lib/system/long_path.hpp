#pragma once

#include <string>
#include <string_view>

namespace tarvok {

// `path` (UTF-8) as the wide path Windows' file calls take, absolute and in the \\?\ form, so
// that paths longer than 260 characters work and no component is reinterpreted (Windows only).
std::wstring long_path(std::string_view path);

// `text` (UTF-8) as UTF-16, and back; unpaired surrogates in names become U+FFFD.
std::wstring to_wide(std::string_view text);
std::string from_wide(std::wstring_view text);

}  // namespace tarvok
