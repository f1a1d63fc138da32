#pragma once

#include <span>
#include <string>
#include <vector>

namespace tarvok::gui {

// What the program was started with, one file per system (command_line_<system>.cpp).

// The arguments, program name first: on Windows read from the wide command line and made
// UTF-8 lossily (an unpaired surrogate becomes U+FFFD), a quote that ends one read as the
// backslash it followed ("C:\" is C:\); elsewhere `argv`'s bytes as given.
std::vector<std::string> command_line(std::span<const char* const> argv);

// The working directory, or "." when it cannot be read.
std::string working_directory();

// Lets "Error: ..." reach the console the program was started from, or the file its error
// output was redirected to: a window program on Windows has no console of its own.
void connect_error_output();

}  // namespace tarvok::gui
