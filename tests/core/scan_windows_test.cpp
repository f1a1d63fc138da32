// The engine on Windows itself (run under wine here): the listing, long paths, the export file
// and the system's error texts.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "export/csv_export.hpp"
#include "export/export_file.hpp"
#include "system/file_system.hpp"
#include "system/long_path.hpp"
#include "system/os_error.hpp"
#include "temp_folder_windows.hpp"
#include "walk/scan.hpp"

namespace {

namespace fs = std::filesystem;

using tarvok::testing::TempFolder;

// Made through the \\?\ form, so that paths past 260 characters work as they do for the scan.
void make_dir(const std::string& path) {
    // A fatal assertion returns from this helper alone, so the calling test goes on after a
    // failure here.
    ASSERT_TRUE(CreateDirectoryW(tarvok::long_path(path).c_str(), nullptr)) << path;
}

// The parent folder must exist, and a file already at the path is emptied first. The handle shares
// nothing, so it has to be closed before a scan or an export can open or replace the file.
void make_file(const std::string& path, std::size_t size) {
    const HANDLE file = CreateFileW(tarvok::long_path(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    const std::string bytes(size, 'x');
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // Checked after the close, because a failing assertion returns at once and would leave the
    // handle open. A failed write shows up here too, since the count then differs from the size
    // asked for.
    ASSERT_EQ(written, size);
}

// Binary mode keeps CR and LF as they are on disk, which the line-end checks need. A file that
// cannot be opened gives an empty string rather than a failure.
std::string read_all(const std::string& path) {
    std::ifstream in(fs::path(tarvok::to_wide(path)), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

tarvok::ScanResult scan(const std::string& path) {
    tarvok::ScanProgress progress;
    auto result = tarvok::scan_directory(path, progress, {.threads = 3, .waits = {}});
    // Fatal assertions need a void function, so this one only records the failure before the value
    // is taken.
    EXPECT_TRUE(result);
    return std::move(result).value();
}

// Spelled as bytes so that the text does not depend on the character set the compiler assumes for
// the source.
const std::string CJK = "\xE6\x96\x87\xE4\xBB\xB6";  // two CJK characters
const std::string EMOJI = "\xF0\x9F\x98\x80";        // beyond the BMP: a surrogate pair
const std::string ACCENTED = "\xC3\xA9t\xC3\xA9";    // two accented letters

TEST(WindowsScan, NamesSizesOrderAndHiddenEntriesOfARealTree) {
    TempFolder temp;
    const std::string root = temp.str() + "\\scanned";
    make_dir(root);
    make_dir(root + "\\" + CJK);
    make_file(root + "\\" + CJK + "\\" + EMOJI + ".bin", 3000);
    make_file(root + "\\" + ACCENTED + ".txt", 10);
    // The hidden sizes are far above the visible ones, so counting either entry would change both
    // the total and the order. Only 3000 + 10 = 3010 bytes may reach the root.
    make_file(root + "\\.hidden", 50000);
    make_dir(root + "\\.git");
    make_file(root + "\\.git\\objects", 70000);
    make_dir(root + "\\empty");

    const tarvok::ScanResult result = scan(root);
    const tarvok::FileNode& top = result.root;
    EXPECT_EQ(top.name, "scanned");
    EXPECT_EQ(top.size, 3010u);
    ASSERT_EQ(top.children.size(), 3u);    // hidden entries are skipped
    EXPECT_EQ(top.children[0].name, CJK);  // largest first
    EXPECT_TRUE(top.children[0].is_dir);
    ASSERT_EQ(top.children[0].children.size(), 1u);
    const tarvok::FileNode& emoji = top.children[0].children[0];
    EXPECT_EQ(emoji.name, EMOJI + ".bin");
    EXPECT_EQ(emoji.size, 3000u);
    // The path must survive the way to the system's wide text and back, including a character that
    // takes two wide units.
    EXPECT_EQ(emoji.path_text(), root + "\\" + CJK + "\\" + EMOJI + ".bin");
    EXPECT_EQ(top.children[1].name, ACCENTED + ".txt");
    // An empty directory still gets a node, and its size of 0 puts it behind both entries that
    // hold bytes.
    EXPECT_EQ(top.children[2].name, "empty");
    EXPECT_TRUE(top.children[2].is_dir);
    EXPECT_TRUE(result.skipped_entries.empty());
}

// Each level's name is 100 characters: the file lies well past 260.
TEST(WindowsScan, DeepTreePastTheOldPathLimitIsScannedWhole) {
    TempFolder temp;
    const std::string root = temp.str() + "\\deep";
    make_dir(root);
    std::string path = root;
    for (int level = 0; level < 6; ++level) {
        // A separator and 100 characters are added per level, so six levels add 606 characters and
        // pass the check below however short the temporary folder's path is.
        path += "\\" + std::string(99, static_cast<char>('a' + level)) + "d";
        make_dir(path);
    }
    ASSERT_GT(path.size(), 600u);
    make_file(path + "\\bottom.dat", 4321);

    const tarvok::ScanResult result = scan(root);
    // The file's size has to climb through all six levels. A level that could not be listed would
    // leave the root at 0.
    EXPECT_EQ(result.root.size, 4321u);
    const tarvok::FileNode* node = &result.root;
    for (int level = 0; level < 6 && node; ++level) {
        ASSERT_EQ(node->children.size(), 1u);
        node = &node->children[0];
    }
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->children.size(), 1u);
    // The node's path is compared with the path as it was built here, without the long form that
    // was needed to reach the file.
    EXPECT_EQ(node->children[0].path_text(), path + "\\bottom.dat");
}

// Where the system lets this process make a link (Windows in developer mode, or as an
// administrator); the rule itself is checked in os_rules_test on every system.
TEST(WindowsScan, ALinkToADirectoryIsAFileAndNotFollowed) {
    TempFolder temp;
    const std::string root = temp.str() + "\\linked";
    make_dir(root);
    make_dir(root + "\\target");
    make_file(root + "\\target\\big.bin", 7000);
    const std::wstring link = tarvok::long_path(root + "\\link");
    const std::wstring target = tarvok::long_path(root + "\\target");
    const bool made = CreateSymbolicLinkW(
        link.c_str(), target.c_str(),
        SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    // Wine 8 answers success and makes nothing.
    if (!made || GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) {
        GTEST_SKIP() << "this system makes no symbolic links for this process";
    }
    const tarvok::ScanResult result = scan(root);
    EXPECT_EQ(result.root.size, 7000u);  // the target once, through its own name
    ASSERT_EQ(result.root.children.size(), 2u);
    // The target accounts for all 7000 bytes of the total, so the link has size 0 and sorts
    // second.
    const tarvok::FileNode& link_node = result.root.children[1];
    EXPECT_EQ(link_node.name, "link");
    EXPECT_FALSE(link_node.is_dir);
    EXPECT_TRUE(link_node.children.empty());
}

TEST(WindowsScan, DriveRootIsNamedDot) {
    const tarvok::FileNode root = tarvok::make_root("C:\\");
    EXPECT_EQ(root.name, ".");
    // An export normally goes beside the scanned folder, but a drive root has no parent, so the
    // file goes into the root itself.
    EXPECT_EQ(tarvok::export_file_path("C:\\"), "C:\\tarvok-scan-export.csv");
}

TEST(WindowsExport, BesideTheFolderWithBackslashPathsAndLfLineEnds) {
    TempFolder temp;
    const std::string root = temp.str() + "\\" + ACCENTED;
    make_dir(root);
    make_dir(root + "\\sub");
    make_file(root + "\\sub\\a.txt", 5);

    const tarvok::ScanResult result = scan(root);
    const tarvok::ExportOutcome outcome = tarvok::export_csv(result.root, root);
    ASSERT_TRUE(outcome) << outcome.error().text;
    // The export lands in the parent of the scanned folder, so it does not become part of the tree
    // it describes.
    EXPECT_EQ(outcome.value(), temp.str() + "\\tarvok-scan-export.csv");
    // Paths start at the scanned folder's own name, not at the drive, and each directory comes
    // before what it holds. A CR before any LF would make this comparison fail.
    EXPECT_EQ(read_all(outcome.value()),
              "Path,Name,Type,Size (bytes)\n" + ACCENTED + "," + ACCENTED + ",Directory,5\n" +
                  ACCENTED + "\\sub,sub,Directory,5\n" + ACCENTED + "\\sub\\a.txt,a.txt,File,5\n");
}

TEST(WindowsExport, AFolderThatIsGoneFailsWithTheSystemsMessage) {
    TempFolder temp;
    const tarvok::ExportOutcome outcome =
        tarvok::export_csv(tarvok::make_root("x"), temp.str() + "\\missing\\x");
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().code.value(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(outcome.error().text, tarvok::os_error_message(ERROR_PATH_NOT_FOUND));
}

// The names a folder holds, hidden ones included.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((tarvok::long_path(folder) + L"\\*").c_str(), &found);
    // A search that fails reads as an empty folder, so a test that expects names still fails.
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(tarvok::from_wide(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// A path that cannot be queried gives INVALID_FILE_ATTRIBUTES, which has every bit set. A check
// that bits are clear then fails as it should, but a check that a bit is set passes and needs
// another check beside it.
DWORD attributes_of(const std::string& path) {
    return GetFileAttributesW(tarvok::long_path(path).c_str());
}

// The archive bit is left out on purpose, since Windows sets it by itself on newly written files.
constexpr DWORD HIDDEN_SYSTEM_READ_ONLY =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY;
// Comparing a folder with this list proves two things at once: the export is there, and no
// half-written file was left beside it.
const std::vector<std::string> ONLY_THE_EXPORT{std::string(tarvok::EXPORT_FILE_NAME)};

TEST(WindowsExport, AHiddenOrSystemEarlierExportIsReplacedByANormalFile) {
    TempFolder temp;
    const tarvok::FileNode root = tarvok::make_root("x");
    for (const DWORD attributes :
         {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_SYSTEM},
          DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE}}) {
        SCOPED_TRACE(attributes);
        // Each case gets its own folder, named by the attribute value (2, 4 and 38), so that no
        // case finds the export of the one before.
        const std::string folder = temp.str() + "\\" + std::to_string(attributes);
        const std::string file = folder + "\\" + std::string(tarvok::EXPORT_FILE_NAME);
        make_dir(folder);
        make_file(file, 10);
        // Set after the file is written, because CREATE_ALWAYS is refused on an existing hidden or
        // system file unless the same attributes are asked for.
        ASSERT_TRUE(SetFileAttributesW(tarvok::long_path(file).c_str(), attributes));

        const tarvok::ExportOutcome outcome = tarvok::export_csv(root, folder + "\\x");
        ASSERT_TRUE(outcome) << outcome.error().text;
        // A root without children gives the header and one line. The ten bytes of the earlier file
        // must be gone.
        EXPECT_EQ(read_all(file), "Path,Name,Type,Size (bytes)\nx,x,Directory,0\n");
        EXPECT_EQ(attributes_of(file) & HIDDEN_SYSTEM_READ_ONLY, 0u);
        EXPECT_EQ(names_in(folder), ONLY_THE_EXPORT);
    }
}

// A read-only export is one the user chose to keep; an export still open in another program
// (one that does not let it be deleted, as spreadsheets keep their files) cannot be replaced.
// Either way the earlier export stays whole and nothing is left beside it.
TEST(WindowsExport, WhatCannotBeReplacedStaysAsItWas) {
    TempFolder temp;
    const tarvok::FileNode root = tarvok::make_root("x");
    const std::string file = temp.str() + "\\" + std::string(tarvok::EXPORT_FILE_NAME);
    make_file(file, 10);

    ASSERT_TRUE(SetFileAttributesW(tarvok::long_path(file).c_str(), FILE_ATTRIBUTE_READONLY));
    tarvok::ExportOutcome outcome = tarvok::export_csv(root, temp.str() + "\\x");
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().code.value(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(outcome.error().text, tarvok::os_error_message(ERROR_ACCESS_DENIED));
    EXPECT_EQ(read_all(file), std::string(10, 'x'));
    // The refused export must not have cleared the read-only bit on its way to failing.
    EXPECT_EQ(attributes_of(file) & HIDDEN_SYSTEM_READ_ONLY, DWORD{FILE_ATTRIBUTE_READONLY});
    EXPECT_EQ(names_in(temp.str()), ONLY_THE_EXPORT);

    // The read-only bit is cleared first, so that the open handle alone can be what stops the next
    // export.
    ASSERT_TRUE(SetFileAttributesW(tarvok::long_path(file).c_str(), FILE_ATTRIBUTE_NORMAL));
    const HANDLE open_elsewhere = CreateFileW(tarvok::long_path(file).c_str(), GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(open_elsewhere, INVALID_HANDLE_VALUE);
    outcome = tarvok::export_csv(root, temp.str() + "\\x");
    // Closed before the checks, so that a failing assertion cannot leave the file locked while the
    // temporary folder is removed.
    CloseHandle(open_elsewhere);
    ASSERT_FALSE(outcome);
    // The code itself is left open here; only its agreement with the text is checked.
    EXPECT_EQ(outcome.error().text, tarvok::os_error_message(outcome.error().code.value()));
    EXPECT_EQ(read_all(file), std::string(10, 'x'));
    EXPECT_EQ(names_in(temp.str()), ONLY_THE_EXPORT);

    const std::string taken = temp.str() + "\\taken";
    make_dir(taken);
    // A directory that already bears the export's name is the third obstacle: it must neither be
    // replaced nor removed.
    make_dir(taken + "\\" + std::string(tarvok::EXPORT_FILE_NAME));
    outcome = tarvok::export_csv(root, taken + "\\x");
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().code.value(), ERROR_ACCESS_DENIED);
    EXPECT_NE(attributes_of(taken + "\\" + std::string(tarvok::EXPORT_FILE_NAME)) &
                  FILE_ATTRIBUTE_DIRECTORY,
              0u);
    // This also shows that the directory still exists, which the attribute check alone would not
    // tell from a failed query.
    EXPECT_EQ(names_in(taken), ONLY_THE_EXPORT);
}

// While it is written, the new file is shared with no one: no other program opens or renames
// it. A link to it, where the system makes one all the same (wine does), stops the export: the
// earlier one stays as it was, with no hidden file left beside it.
TEST(WindowsExport, TheNewFileIsOpenToNoOneUntilItIsInPlace) {
    TempFolder temp;
    const std::string file = temp.str() + "\\" + std::string(tarvok::EXPORT_FILE_NAME);
    const std::string link = temp.str() + "\\link";
    make_file(file, 10);
    const std::string bytes = "Path,Name,Type,Size (bytes)\nx,x,Directory,0\n";
    bool linked = false;
    {
        // The block bounds the life of the opened file: the checks after it look at the folder
        // once the object is destroyed, when an uncommitted file must be gone.
        auto opened = tarvok::ExportFile::open(file);
        ASSERT_TRUE(opened) << opened.error().message();
        std::string made;
        for (const std::string& name : names_in(temp.str())) {
            // The new file is recognised by its leading dot, which the earlier export's name does
            // not have.
            if (name.starts_with(".")) made = temp.str() + "\\" + name;
        }
        ASSERT_FALSE(made.empty());

        const HANDLE other = CreateFileW(tarvok::long_path(made).c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(other, INVALID_HANDLE_VALUE);
        // The error has to be read before another system call replaces it.
        EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
        EXPECT_FALSE(MoveFileW(tarvok::long_path(made).c_str(),
                               tarvok::long_path(temp.str() + "\\moved").c_str()));
        linked = CreateHardLinkW(tarvok::long_path(link).c_str(), tarvok::long_path(made).c_str(),
                                 nullptr);
        ASSERT_TRUE(tarvok::write_some(opened.value().fd(), bytes.data(), bytes.size()));
        // Both outcomes are valid, depending on whether the system made the link: either the
        // commit succeeds, or it reports the link and leaves the earlier export in place.
        EXPECT_EQ(opened.value().commit(),
                  linked ? make_error_code(tarvok::ExportCheck::LINKED) : std::error_code());
    }

    EXPECT_EQ(read_all(file), linked ? std::string(10, 'x') : bytes);
    std::vector<std::string> expected = ONLY_THE_EXPORT;
    // names_in does not sort, so the link is put where the search returns it, ahead of the
    // export's name.
    if (linked) expected.insert(expected.begin(), "link");
    EXPECT_EQ(names_in(temp.str()), expected);
}

// GetFullPathNameW makes //?/C:/x into \\?\C:\x, which must not be taken for a share.
TEST(WindowsLongPath, APathTypedInTheDeviceFormWithSlashesOpens) {
    TempFolder temp;
    make_file(temp.str() + "\\file.txt", 4);
    std::string slashed = "//?/" + temp.str() + "/file.txt";
    // No backslash may remain, so that the prefix too has to be recognised from forward slashes.
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    const HANDLE file = CreateFileW(tarvok::long_path(slashed).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << slashed;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

TEST(WindowsErrors, SystemMessageThenTheCode) {
    for (const int code : {ERROR_ACCESS_DENIED, ERROR_PATH_NOT_FOUND, ERROR_FILE_NOT_FOUND}) {
        const std::string text = tarvok::os_error_message(code);
        const std::string tail = " (os error " + std::to_string(code) + ")";
        // Asks for more than three characters of message before the tail, which also makes the
        // call to back() below valid. For code 5 the tail is 13 characters, so the text must be
        // longer than 16.
        ASSERT_GT(text.size(), tail.size() + 3) << text;
        EXPECT_TRUE(text.ends_with(tail)) << text;
        const std::string message = text.substr(0, text.size() - tail.size());
        // Windows ends its message texts with a line break, which has to be cut off before the
        // code is appended.
        EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << text;
        EXPECT_NE(message.back(), ' ') << text;
        EXPECT_NE(message, "Unknown error") << text;
    }
    // More than one system code counts as a denied permission, while a file that is not there does
    // not.
    EXPECT_TRUE(tarvok::is_permission_denied({ERROR_ACCESS_DENIED, std::system_category()}));
    EXPECT_TRUE(tarvok::is_permission_denied({10013, std::system_category()}));
    EXPECT_FALSE(tarvok::is_permission_denied({ERROR_FILE_NOT_FOUND, std::system_category()}));
}

}  // namespace
