#pragma once

#include <string_view>

namespace tarvok {

// Whether `mountinfo`, as /proc/self/mountinfo gives it, has a file system mounted anywhere
// strictly below the directory `root`, a canonical path. Mount points are written there with
// space, tab, newline and backslash as octal escapes, which are undone before comparing.
bool has_mount_below(std::string_view mountinfo, std::string_view root);

}  // namespace tarvok
