#include "os_error.hpp"

#include <system_error>

namespace tarvok {

std::string os_error_message(int error_number) {
    return std::generic_category().message(error_number) + " (os error " +
           std::to_string(error_number) + ")";
}

}  // namespace tarvok
