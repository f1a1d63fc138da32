#pragma once

#include <cstdint>
#include <string_view>

namespace tarvok {

// Whether the folder `root_path` holds more than `budget` entries in all, hidden ones and those
// of hidden directories included, counted one directory listing after another until it does,
// links not followed (Windows only: entry_count_windows.cpp). It costs at most the walk of
// `budget` entries, and tells whether walking the whole folder would cost more.
bool has_more_entries_than(std::string_view root_path, std::uint64_t budget);

}  // namespace tarvok
