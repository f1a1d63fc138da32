/*
 * Joins the generic category's text for an errno value and the number into one message.
 */
#include "system/os_error.hpp"

#include <system_error>

namespace tarvok {

std::string os_error_message(int error_number) {
    std::string text = std::generic_category().message(error_number);
    text += " (os error ";
    text += std::to_string(error_number);
    text += ')';
    return text;
}

}  // namespace tarvok
