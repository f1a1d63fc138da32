/*
 * Asks Windows for an error's text, converts it to UTF-8, trims its end and appends the number.
 */
#include <windows.h>

#include "system/long_path.hpp"
#include "system/os_error.hpp"

namespace tarvok {

std::string os_error_message(int error_number) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system stores a pointer to its own buffer through this argument,
    // hence the cast and the LocalFree below. IGNORE_INSERTS leaves placeholders such as %1 alone,
    // as no arguments are passed.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error_number), 0, reinterpret_cast<wchar_t*>(&buffer), 0,
        nullptr);
    std::string text = length > 0 ? from_wide({buffer, length}) : "Unknown error";
    if (buffer) LocalFree(buffer);
    // The system's messages end in a line break, sometimes after a space.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    text += " (os error ";
    text += std::to_string(error_number);
    text += ')';
    return text;
}

}  // namespace tarvok
