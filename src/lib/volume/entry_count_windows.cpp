/*
 * Counts a folder's entries breadth first, from a queue of directories still to be listed, and
 * gives up the walk once the count passes the budget.
 */
#include <windows.h>

#include <deque>
#include <string>

#include "system/file_attributes.hpp"
#include "system/long_path.hpp"
#include "volume/entry_count.hpp"

namespace tarvok {

bool has_more_entries_than(std::string_view root_path, std::uint64_t budget) {
    std::uint64_t entries = 0;
    std::deque<std::wstring> pending{long_path(root_path)};
    while (!pending.empty()) {
        std::wstring directory = std::move(pending.front());
        pending.pop_front();
        if (!directory.ends_with(L'\\')) directory.push_back(L'\\');
        WIN32_FIND_DATAW found{};
        const HANDLE search =
            FindFirstFileExW((directory + L"*").c_str(), FindExInfoBasic, &found,
                             FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
        // A directory that cannot be listed adds nothing more; its own entry was counted in its
        // parent's listing.
        if (search == INVALID_HANDLE_VALUE) continue;
        do {
            const std::wstring_view name = found.cFileName;
            // In a do-while loop, continue still runs the condition, which fetches the next entry.
            if (name == L"." || name == L"..") continue;
            // With a budget of 2, the third entry returns true; exactly 2 entries give false.
            if (++entries > budget) {
                FindClose(search);
                return true;
            }
            if (is_walked_directory(found.dwFileAttributes, found.dwReserved0))
                pending.push_back(directory + found.cFileName);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return false;
}

}  // namespace tarvok
