/*
 * Linux side of the start-up queries: arguments are copied byte for byte, and standard error needs
 * no connecting.
 */
#include <unistd.h>

#include <cerrno>

#include "platform/command_line.hpp"

namespace tarvok::gui {

std::vector<std::string> command_line(std::span<const char* const> argv) {
    return {argv.begin(), argv.end()};
}

std::string working_directory() {
    std::vector<char> buffer(256);
    // The buffer doubles until the path and its terminating null fit.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return ".";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

void connect_error_output() {}

}  // namespace tarvok::gui
