/*
 * Sorts error numbers into access refusals and others, and puts a path before the system's
 * message. The rules are a parameter, so either system's numbers can be judged on any system.
 */
#include "system/os_error.hpp"

#include "base/raw_name.hpp"

namespace tarvok {
namespace {

constexpr int WINDOWS_ACCESS_DENIED = 5;
constexpr int WINDOWS_SOCKET_ACCESS_DENIED = 10013;
// errno values as Linux numbers them, whatever system this runs on.
constexpr int POSIX_PERMISSION = 1;
constexpr int POSIX_ACCESS = 13;

}  // namespace

bool is_access_denied_code(int error_number, OsRules rules) {
    if (rules == OsRules::Windows) {
        return error_number == WINDOWS_ACCESS_DENIED ||
               error_number == WINDOWS_SOCKET_ACCESS_DENIED;
    }
    return error_number == POSIX_ACCESS || error_number == POSIX_PERMISSION;
}

bool is_permission_denied(const std::error_code& error) {
    // Other categories number their errors in their own way, so an equal value there need not mean
    // refused access.
    const bool os_error =
        error.category() == std::generic_category() || error.category() == std::system_category();
    return os_error && is_access_denied_code(error.value());
}

std::string os_error_text(std::string_view path, int error_number) {
    return raw_name_text(path) + ": " + os_error_message(error_number);
}

}  // namespace tarvok
