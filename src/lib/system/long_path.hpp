#pragma once

#include <string>
#include <string_view>

namespace tarvok {

// `path` (UTF-8) as the wide path Windows' file calls take, absolute and in the \\?\ form, so
// that paths longer than 260 characters work and no component is reinterpreted (Windows only).
std::wstring long_path(std::string_view path);

// `text` (UTF-8) as UTF-16, and back; an unpaired surrogate becomes U+FFFD. For text only: the
// names a listing gives are kept raw (name_from_wide) until they are shown.
std::wstring to_wide(std::string_view text);
std::string from_wide(std::wstring_view text);

// A name as a listing gives it, kept raw (WTF-8; base/raw_name.hpp), which turns back into
// exactly the same UTF-16, unpaired surrogates included.
std::string name_from_wide(std::wstring_view name);

// The path of the entry listed as `raw_name` in the directory at `parent`, a path long_path
// made: the very UTF-16 the entry was listed under, so that a name that is not valid Unicode
// opens it as well.
std::wstring child_path(const std::wstring& parent, std::string_view raw_name);

}  // namespace tarvok
