/*
 * Converts paths and names between UTF-8 and the UTF-16 of Windows' file calls. Text goes through
 * the UTF-8 conversions and listed names through the WTF-8 ones, so what name_from_wide gives can
 * go straight to child_path.
 */
#include <windows.h>

#include "base/utf16.hpp"
#include "base/wtf8.hpp"
#include "system/long_path.hpp"
#include "system/long_path_form.hpp"

namespace tarvok {

std::wstring to_wide(std::string_view text) {
    const std::u16string wide = utf8_to_utf16(text);
    return {wide.begin(), wide.end()};
}

std::string from_wide(std::wstring_view text) {
    return utf16_to_utf8({reinterpret_cast<const char16_t*>(text.data()), text.size()});
}

std::string name_from_wide(std::wstring_view name) {
    return utf16_to_wtf8({reinterpret_cast<const char16_t*>(name.data()), name.size()});
}

std::wstring child_path(const std::wstring& parent, std::string_view raw_name) {
    std::wstring path = parent;
    if (!path.ends_with(L'\\')) path.push_back(L'\\');
    const std::u16string name = wtf8_to_utf16(raw_name);
    path.append(name.begin(), name.end());
    return path;
}

std::wstring long_path(std::string_view path) {
    const std::wstring wide = to_wide(path);
    if (wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\")) return wide;
    // Made absolute first: the \\?\ form takes no relative parts, "." or "..".
    std::wstring full(MAX_PATH, L'\0');
    while (true) {
        const DWORD needed =
            GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (needed == 0) return wide;
        // The result counts the terminator only when the buffer is too small: a path of 300
        // characters first gives 301, then 300 with a buffer of 301, which ends the loop.
        if (needed < full.size()) {
            full.resize(needed);
            break;
        }
        full.resize(needed);
    }
    return verbatim_form(std::wstring_view(full));
}

}  // namespace tarvok
