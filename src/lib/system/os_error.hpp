#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "base/os_rules.hpp"

namespace tarvok {

// The system's message for an error number and the number itself, as every failure the user
// reads puts them: "<message> (os error <number>)". The number is the system's own: errno on
// Linux, the Windows error code on Windows (os_error_<system>.cpp).
std::string os_error_message(int error_number);

// Whether the system's error code means access was refused: EACCES and EPERM on POSIX;
// ERROR_ACCESS_DENIED (5) and WSAEACCES (10013) on Windows.
bool is_access_denied_code(int error_number, OsRules rules = NATIVE_OS_RULES);

// True for an error of the system that means access was refused (is_access_denied_code).
bool is_permission_denied(const std::error_code& error);

// "<path>: <system message> (os error <code>)", the path made text where it is not.
std::string os_error_text(std::string_view path, int error_number);

}  // namespace tarvok
