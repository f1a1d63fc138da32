#pragma once

#include <functional>
#include <span>

#include "shell/shell.hpp"

namespace tarvok::gui {

// The whole program: picks the start folder from `args`, runs the window until it is closed and
// ends the process with the exit status. `prepare` runs once, with the window's ImGui context
// current, before the first frame (a test build installs its instruments there); `window` is
// how the window is opened.
[[noreturn]] void run_program(std::span<const char* const> args,
                              const std::function<void()>& prepare = {},
                              const WindowOptions& window = {});

}  // namespace tarvok::gui
