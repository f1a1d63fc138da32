/*
 * Turns one Win32 find record into a listing entry; only non-directories are given a length.
 */
#include "walk/listing_windows.hpp"

#include "system/file_attributes.hpp"
#include "system/long_path.hpp"

namespace tarvok {
namespace {

std::uint64_t length_of(DWORD high, DWORD low) {
    // Widened first, as shifting a 32-bit DWORD by 32 is undefined; high 1, low 5 gives
    // 4294967301.
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

}  // namespace

void add_found(Listing& listing, const WIN32_FIND_DATAW& found) {
    const std::string name = name_from_wide(found.cFileName);
    if (is_walked_directory(found.dwFileAttributes, found.dwReserved0)) {
        listing.add(name, EntryKind::Dir);
    } else {
        listing.add(name, EntryKind::File, length_of(found.nFileSizeHigh, found.nFileSizeLow));
    }
}

}  // namespace tarvok
