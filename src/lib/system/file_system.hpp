#pragma once

#include <cstddef>
#include <string>
#include <system_error>

#include "base/expected.hpp"

namespace tarvok {

// The few file calls outside the walk, one file per system (file_system_<system>.cpp); the
// export file opens and commits its descriptor (export_file.hpp). Errors are the system's own
// codes in std::system_category(), which os_error_message reads.

// Writes up to `size` bytes once, resuming after interruptions: how many bytes the file took.
Expected<std::size_t, std::error_code> write_some(int fd, const char* bytes, std::size_t size);

// Closes the descriptor; an error means the data may not all have reached the file.
std::error_code close_file(int fd);

// Whether `path` names something that exists (links followed, as a typed path is).
bool path_exists(const std::string& path);

// What `path` names, links followed: nothing, a directory, or an entry of another kind.
enum class PathKind { Missing, Directory, Other };
PathKind path_kind(const std::string& path);

}  // namespace tarvok
