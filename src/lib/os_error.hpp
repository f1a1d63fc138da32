#pragma once

#include <string>

namespace tarvok {

// The system's message for an error number and the number itself, as every failure the user
// reads puts them: "<message> (os error <number>)".
std::string os_error_message(int error_number);

}  // namespace tarvok
