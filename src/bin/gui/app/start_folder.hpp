#pragma once

#include <span>
#include <string>

namespace tarvok::gui {

// The folder the path field starts with, as bytes: the first argument after the program name
// exactly as given, else the working directory, else ".".
std::string start_folder(std::span<const char* const> args);

}  // namespace tarvok::gui
