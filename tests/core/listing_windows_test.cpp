// The Windows listing with names wine cannot put on its disks: UTF-16 that is not well formed,
// as NTFS allows. Each is handed to the listing as FindFirstFileExW would give it; it must open
// under its own name again, be hidden only when valid Unicode, and read as text with one
// U+FFFD per unpaired surrogate, in the tree as in the path shown and the skipped entries.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/raw_name.hpp"
#include "system/file_attributes.hpp"
#include "system/long_path.hpp"
#include "system/os_error.hpp"
#include "walk/listing_windows.hpp"

namespace {

constexpr wchar_t HIGH = 0xD800;
constexpr wchar_t LOW = 0xDC00;

WIN32_FIND_DATAW found(const std::wstring& name, DWORD attributes, std::uint64_t length = 0,
                       DWORD tag = 0) {
    WIN32_FIND_DATAW data{};
    name.copy(data.cFileName, MAX_PATH - 1);
    data.dwFileAttributes = attributes;
    data.dwReserved0 = tag;
    data.nFileSizeHigh = static_cast<DWORD>(length >> 32);
    data.nFileSizeLow = static_cast<DWORD>(length);
    return data;
}

TEST(WindowsListing, NamesOfAnyUtf16OpenAgainUnderThemselvesAndReadWithOneReplacementEach) {
    struct Entry {
        std::wstring name;
        DWORD attributes;
        std::uint64_t length;
        bool listed;
        tarvok::EntryKind kind;
        std::string text;
    };
    const DWORD dir = tarvok::ATTRIBUTE_DIRECTORY;
    const std::vector<Entry> entries = {
        {std::wstring{L'a', HIGH}, dir, 0, true, tarvok::EntryKind::Dir, "a\uFFFD"},
        {std::wstring{L'a', LOW}, FILE_ATTRIBUTE_NORMAL, 5, true, tarvok::EntryKind::File,
         "a\uFFFD"},
        {std::wstring{L'.', HIGH, L'x'}, FILE_ATTRIBUTE_NORMAL, 7, true, tarvok::EntryKind::File,
         ".\uFFFDx"},
        {L".git", dir, 0, false, tarvok::EntryKind::Dir, ".git"},
        {std::wstring{LOW, HIGH}, dir, 0, true, tarvok::EntryKind::Dir, "\uFFFD\uFFFD"},
        {L"\U0001F600 \u6587", FILE_ATTRIBUTE_NORMAL, 0x100000003ull, true, tarvok::EntryKind::File,
         "\U0001F600 \u6587"},
    };
    tarvok::Listing listing;
    for (const Entry& e : entries)
        tarvok::add_found(listing, found(e.name, e.attributes, e.length));
    tarvok::settle_listing(listing);
    EXPECT_TRUE(listing.lossy_names);

    const std::wstring parent = L"\\\\?\\C:\\scanned";
    std::size_t kept = 0;
    for (const Entry& e : entries) {
        const std::string text = e.text;
        const tarvok::DirEntry* match = nullptr;
        for (const tarvok::DirEntry& entry : listing.entries) {
            if (tarvok::child_path(parent, listing.entry_name(entry)) == parent + L"\\" + e.name)
                match = &entry;
        }
        ASSERT_EQ(match != nullptr, e.listed) << text;
        if (!e.listed) continue;
        ++kept;
        EXPECT_EQ(match->kind, e.kind) << text;
        if (e.kind == tarvok::EntryKind::File) {
            EXPECT_EQ(match->length, e.length) << text;
        }
        EXPECT_EQ(tarvok::raw_name_text(listing.entry_name(*match)), text);
    }
    EXPECT_EQ(listing.entries.size(), kept);  // nothing else, and no two names met in one
}

// The skipped entries' texts and the path shown are made from raw paths.
TEST(WindowsListing, RawPathsReadAsTextWithOneReplacementPerUnpairedSurrogate) {
    const std::string raw_path = "C:\\scanned\\" + tarvok::name_from_wide(std::wstring{L'a', HIGH});
    EXPECT_EQ(tarvok::raw_name_text(raw_path), "C:\\scanned\\a\uFFFD");
    const std::string error = tarvok::os_error_text(raw_path, ERROR_ACCESS_DENIED);
    EXPECT_EQ(error, "C:\\scanned\\a\uFFFD: " + tarvok::os_error_message(ERROR_ACCESS_DENIED));
}

}  // namespace
