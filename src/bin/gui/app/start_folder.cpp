#include "app/start_folder.hpp"

#include "platform/command_line.hpp"

namespace tarvok::gui {

std::string start_folder(std::span<const char* const> args) {
    const std::vector<std::string> given = command_line(args);
    return given.size() > 1 ? given[1] : working_directory();
}

}  // namespace tarvok::gui
