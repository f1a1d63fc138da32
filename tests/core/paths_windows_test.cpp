// Paths on Windows itself (run under wine here): which start folders exist, and how a scan of a
// drive-relative path names what it finds.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "system/file_system.hpp"
#include "system/long_path.hpp"
#include "temp_folder_windows.hpp"
#include "walk/scan.hpp"

namespace {

namespace fs = std::filesystem;

using tarvok::testing::TempFolder;

// The Windows name wine gives a POSIX path; empty elsewhere.
std::string wine_path(const char* posix_path) {
    using ToDos = WCHAR* (*)(LPCSTR);
    const auto to_dos = reinterpret_cast<ToDos>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_dos_file_name")));
    if (to_dos == nullptr) return {};
    WCHAR* name = to_dos(posix_path);
    if (name == nullptr) return {};
    std::string text = tarvok::from_wide(name);
    HeapFree(GetProcessHeap(), 0, name);
    return text;
}

// Links made the POSIX way by the test's fixture (tests/wine/make_links.sh), in the folder
// TARVOK_LINK_FIXTURE names: wine shows them as links, and no Windows program can make one
// under it.
TEST(WindowsStartFolder, ExistsOnlyWhenALinkLeadsSomewhere) {
    const char* fixture = std::getenv("TARVOK_LINK_FIXTURE");
    const std::string links = fixture != nullptr ? wine_path(fixture) : "";
    if (links.empty()) GTEST_SKIP() << "no folder of links made by wine's POSIX side";
    struct Case {
        const char* name;
        bool exists;
    };
    for (const Case& c :
         {Case{"folder", true}, Case{"file", true}, Case{"folder-link", true},
          Case{"file-link", true}, Case{"dangling-link", false}, Case{"missing", false}}) {
        EXPECT_EQ(tarvok::path_exists(links + "\\" + c.name), c.exists) << c.name;
    }
}

std::set<std::string> node_paths(const tarvok::FileNode& node) {
    std::set<std::string> paths{node.path_text()};
    for (const tarvok::FileNode& child : node.children) paths.merge(node_paths(child));
    return paths;
}

// C: alone is the drive's current folder, so C:\sub would be another folder: every path shown
// (details and tooltips, progress, skipped entries) reads C:sub.
TEST(WindowsPaths, ADriveRelativeScanNamesEverythingOneWay) {
    TempFolder temp;
    const std::string scanned = temp.str() + "\\scanned";
    fs::create_directories(fs::path(tarvok::to_wide(scanned + "\\sub")));
    const HANDLE file = CreateFileW(tarvok::to_wide(scanned + "\\sub\\deep.bin").c_str(),
                                    GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    const std::wstring previous = fs::current_path().wstring();
    ASSERT_TRUE(SetCurrentDirectoryW(tarvok::to_wide(scanned).c_str()));
    const std::string drive = scanned.substr(0, 2);

    tarvok::ScanProgress progress;
    auto result = tarvok::scan_directory(drive, progress, {.threads = 3, .waits = {}});
    SetCurrentDirectoryW(previous.c_str());
    ASSERT_TRUE(result);
    const tarvok::FileNode& root = result.value().root;
    EXPECT_EQ(root.name, ".");
    ASSERT_EQ(root.children.size(), 1u);
    const tarvok::FileNode& sub = root.children[0];
    EXPECT_EQ(sub.path_text(), drive + "sub");
    ASSERT_EQ(sub.children.size(), 1u);
    EXPECT_EQ(sub.children[0].path_text(), drive + "sub\\deep.bin");
    ASSERT_TRUE(progress.current_path.has_value());
    EXPECT_TRUE(node_paths(root).contains(*progress.current_path)) << *progress.current_path;
}

}  // namespace
