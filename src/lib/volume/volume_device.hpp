#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/expected.hpp"
#include "ntfs/boot_sector.hpp"
#include "ntfs/table_location.hpp"
#include "volume/table_scan.hpp"

namespace tarvok {

// The NTFS volume that holds a folder, opened for reading its file table (Windows only:
// volume_device_windows.cpp).
struct FolderVolume {
    std::unique_ptr<ntfs::ByteSource> device;      // reads the volume without the system's cache
    std::optional<ntfs::VolumeGeometry> geometry;  // where the system tells it
    TableFolder folder;
};

// Opens the device of the NTFS volume holding the folder `root_path` (links in the path
// followed, as the walk opens its root), and finds the folder's record and names on it. Why
// not: the folder is on another file system or a network, or the device may not be opened, as
// only an administrator's process may open one.
Expected<FolderVolume, std::string> open_folder_volume(std::string_view root_path);

}  // namespace tarvok
