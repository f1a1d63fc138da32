/*
 * Resolves the root to a full path, finds the volume it lies on and asks for that volume's drive
 * type; when either lookup fails, the answer is true.
 */
#include <windows.h>

#include <string>
#include <vector>

#include "system/local_tree.hpp"
#include "system/long_path.hpp"

namespace tarvok {

// Not a \\server\share path, nor a drive letter mapped to one.
bool is_local_tree(std::string_view root_path) {
    const std::wstring path = to_wide(root_path);
    // With no buffer, the call returns the length needed, terminating null included.
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0) return true;
    std::vector<wchar_t> full(length);
    if (GetFullPathNameW(path.c_str(), length, full.data(), nullptr) == 0) return true;
    std::vector<wchar_t> volume(length + 1);
    if (!GetVolumePathNameW(full.data(), volume.data(), static_cast<DWORD>(volume.size())))
        return true;
    return GetDriveTypeW(volume.data()) != DRIVE_REMOTE;
}

}  // namespace tarvok
