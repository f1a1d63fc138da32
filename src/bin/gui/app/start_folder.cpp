/*
 * Picks the first folder to show, falling back to the working directory when no argument follows
 * the program name.
 */
#include "app/start_folder.hpp"

#include <unistd.h>

#include <cerrno>

#include <vector>

namespace tarvok::gui {
namespace {

std::string working_directory() {
    std::vector<char> buffer(256);
    // ERANGE means the buffer was too small: a 300-byte path fails at 256 and fits at 512.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return ".";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

}  // namespace

std::string start_folder(std::span<const char* const> args) {
    return args.size() > 1 ? std::string(args[1]) : working_directory();
}

}  // namespace tarvok::gui
