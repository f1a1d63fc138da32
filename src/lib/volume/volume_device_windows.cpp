#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/path_rules.hpp"
#include "ntfs/le_bytes.hpp"
#include "system/long_path.hpp"
#include "system/os_error.hpp"
#include "volume/volume_device.hpp"

namespace tarvok {
namespace {

constexpr std::size_t ALIGNMENT = 4096;  // a sector on every disk this reads
constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (valid()) CloseHandle(handle_);
    }
    [[nodiscard]] bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    [[nodiscard]] HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// The volume's device, read around the system's cache: a scan reads its table once, and what
// it reads would only push out what the user's programs keep there.
class VolumeDevice final : public ntfs::ByteSource {
public:
    explicit VolumeDevice(HANDLE handle) : handle_(handle) {}

    int read(std::uint64_t offset, std::span<std::uint8_t> into) override {
        // Reads past the cache take their buffer on a sector boundary: the table's chunks come
        // so, the few small reads before them go through a copy.
        if (reinterpret_cast<std::uintptr_t>(into.data()) % ALIGNMENT == 0)
            return read_aligned(offset, into.data(), into.size());
        void* bounce = VirtualAlloc(nullptr, into.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (bounce == nullptr) return static_cast<int>(GetLastError());
        const int error = read_aligned(offset, static_cast<std::uint8_t*>(bounce), into.size());
        if (error == 0) std::memcpy(into.data(), bounce, into.size());
        VirtualFree(bounce, 0, MEM_RELEASE);
        return error;
    }

private:
    int read_aligned(std::uint64_t offset, std::uint8_t* into, std::size_t size) {
        constexpr std::size_t MOST = std::size_t{1} << 30;
        for (std::size_t done = 0; done < size;) {
            OVERLAPPED at{};  // the offset, on a handle opened for plain reads
            at.Offset = static_cast<DWORD>(offset + done);
            at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
            const auto want = static_cast<DWORD>(std::min(size - done, MOST));
            DWORD got = 0;
            if (!ReadFile(handle_.get(), into + done, want, &got, &at))
                return static_cast<int>(GetLastError());
            if (got == 0) return ERROR_HANDLE_EOF;
            done += got;
        }
        return 0;
    }

    Handle handle_;
};

std::wstring final_path(HANDLE handle, DWORD flags) {
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD length =
            GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), flags);
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length);
    }
}

// The names of the folder below its volume's root, true to their case on disk; nothing when the
// system does not say.
std::optional<std::vector<std::string>> names_on_volume(HANDLE folder) {
    const std::string path = from_wide(final_path(folder, FILE_NAME_NORMALIZED | VOLUME_NAME_NONE));
    if (path.empty()) return std::nullopt;
    std::vector<std::string> names;
    for (const std::string_view name : split_components(path)) {
        if (name != "\\") names.emplace_back(name);
    }
    return names;
}

// The devices that may be the folder's volume, the surest first: its volume's own name, and the
// drive letter it is reached through (the one wine answers for).
std::vector<std::wstring> candidate_devices(HANDLE folder) {
    std::vector<std::wstring> devices;
    const std::wstring guid = final_path(folder, FILE_NAME_NORMALIZED | VOLUME_NAME_GUID);
    const std::size_t end = guid.find(L'\\', 4);
    if (guid.starts_with(L"\\\\?\\Volume{") && end != std::wstring::npos)
        devices.push_back(guid.substr(0, end));
    const std::wstring dos = final_path(folder, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (dos.size() >= 6 && dos.starts_with(L"\\\\?\\") && dos[5] == L':')
        devices.push_back(L"\\\\.\\" + dos.substr(4, 2));
    return devices;
}

// Whether `device` holds an NTFS volume's boot sector: a candidate that reads as something
// else is not the folder's volume.
bool reads_as_ntfs(ntfs::ByteSource& device) {
    std::vector<std::uint8_t> sector(ALIGNMENT);
    return device.read(0, sector) == 0 && ntfs::read_boot_sector(sector).has_value();
}

// What the system says of the volume's layout, where it answers (wine does not).
std::optional<ntfs::VolumeGeometry> system_geometry(HANDLE device) {
    NTFS_VOLUME_DATA_BUFFER data{};
    DWORD returned = 0;
    if (!DeviceIoControl(device, FSCTL_GET_NTFS_VOLUME_DATA, nullptr, 0, &data, sizeof data,
                         &returned, nullptr)) {
        return std::nullopt;
    }
    ntfs::VolumeGeometry geometry;
    geometry.bytes_per_sector = data.BytesPerSector;
    geometry.bytes_per_cluster = data.BytesPerCluster;
    geometry.bytes_per_record = data.BytesPerFileRecordSegment;
    geometry.total_clusters = static_cast<std::uint64_t>(data.TotalClusters.QuadPart);
    geometry.table_cluster = static_cast<std::uint64_t>(data.MftStartLcn.QuadPart);
    return geometry;
}

std::string failure(std::string_view what, DWORD error) {
    return std::string(what) + ": " + os_error_message(static_cast<int>(error));
}

}  // namespace

Expected<FolderVolume, std::string> open_folder_volume(std::string_view root_path) {
    const Handle folder(CreateFileW(long_path(root_path).c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder.valid()) return failure("the folder cannot be opened", GetLastError());
    wchar_t file_system[MAX_PATH + 1] = {};
    if (!GetVolumeInformationByHandleW(folder.get(), nullptr, 0, nullptr, nullptr, nullptr,
                                       file_system, MAX_PATH + 1) ||
        std::wstring_view(file_system) != L"NTFS") {
        return std::string("the folder is not on an NTFS volume");
    }
    FILE_ID_INFO id{};
    if (!GetFileInformationByHandleEx(folder.get(), FileIdInfo, &id, sizeof id))
        return failure("the folder's record is not known", GetLastError());
    FolderVolume volume;
    // On NTFS the first eight bytes of the identifier are the reference to its record.
    volume.folder.record = ntfs::record_number(ntfs::load_u64(id.FileId.Identifier));
    std::optional<std::vector<std::string>> names = names_on_volume(folder.get());
    if (!names) return failure("the folder's path on its volume is not known", GetLastError());
    volume.folder.path = std::move(*names);
    DWORD error = ERROR_INVALID_DRIVE;
    for (const std::wstring& name : candidate_devices(folder.get())) {
        const HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ, SHARE_ALL, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_NO_BUFFERING, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            error = GetLastError();
            continue;
        }
        auto device = std::make_unique<VolumeDevice>(handle);
        if (!reads_as_ntfs(*device)) continue;
        volume.geometry = system_geometry(handle);
        volume.device = std::move(device);
        return volume;
    }
    return failure("the volume's device cannot be read", error);
}

}  // namespace tarvok
