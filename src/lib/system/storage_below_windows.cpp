#include <windows.h>

#include <string>
#include <vector>

#include "system/long_path.hpp"
#include "system/storage_below.hpp"

namespace tarvok {
namespace {

// A \\server\share path, or a drive letter mapped to one.
bool is_remote(std::string_view root_path) {
    const std::wstring path = to_wide(root_path);
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0) return false;
    std::vector<wchar_t> full(length);
    if (GetFullPathNameW(path.c_str(), length, full.data(), nullptr) == 0) return false;
    std::vector<wchar_t> volume(length + 1);
    if (!GetVolumePathNameW(full.data(), volume.data(), static_cast<DWORD>(volume.size())))
        return false;
    return GetDriveTypeW(volume.data()) == DRIVE_REMOTE;
}

}  // namespace

// Windows mounts no file systems of the kernel's own interfaces in folders.
StorageBelow storage_below(std::string_view root_path) {
    return {!is_remote(root_path), {}};
}

}  // namespace tarvok
