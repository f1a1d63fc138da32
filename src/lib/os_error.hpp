#pragma once

#include <string>

#include "os_rules.hpp"

namespace tarvok {

// The system's message for an error number and the number itself, as every failure the user
// reads puts them: "<message> (os error <number>)". The number is the system's own: errno on
// Linux, the Windows error code on Windows (os_error_<system>.cpp).
std::string os_error_message(int error_number);

// Whether the system's error code means access was refused: EACCES and EPERM on POSIX;
// ERROR_ACCESS_DENIED (5) and WSAEACCES (10013) on Windows.
bool is_access_denied_code(int error_number, OsRules rules = NATIVE_OS_RULES);

}  // namespace tarvok
