#include "os_error.hpp"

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

}  // namespace tarvok
