// The rules that differ between systems, as pure functions: both sets are checked on every
// system, so the Windows rules are proved on Linux too and the POSIX ones under wine.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/path_rules.hpp"
#include "base/utf16.hpp"
#include "export/csv_export.hpp"
#include "system/file_attributes.hpp"
#include "system/long_path_form.hpp"
#include "system/os_error.hpp"
#include "tree/dir_path.hpp"

namespace {

using tarvok::OsRules;
// The rules are passed as an argument, not picked by the build, so one test binary can run the
// Windows rows and the POSIX rows side by side.
constexpr OsRules WIN = OsRules::Windows;
constexpr OsRules POSIX = OsRules::Posix;

// A path is reduced to its last ordinary name: trailing separators and a trailing "." are passed
// over, so D:\data\photos\. gives photos. A drive, or a server with its share, is a prefix and no
// name, so \\server\share has nothing left and gives ".". A path ending in ".." gives "." too, and
// so does a last name that is not valid UTF-8, which is not turned into replacement text.
TEST(RootNameRule, LastNormalComponentOrDotUnderEachSystemsRules) {
    struct Case {
        OsRules rules;
        const char* path;
        const char* name;
    };
    const std::vector<Case> cases = {
        {WIN, R"(D:\data\photos)", "photos"},
        {WIN, R"(D:\data\photos\)", "photos"},
        {WIN, R"(D:\data\photos\.)", "photos"},
        {WIN, "D:/data/photos", "photos"},  // the forward slash separates too
        {WIN, R"(D:\data/mixed\\name)", "name"},
        {WIN, R"(D:\)", "."},
        {WIN, "D:", "."},
        {WIN, "D:/", "."},
        {WIN, "D:photos", "photos"},  // drive-relative
        {WIN, R"(\\server\share)", "."},
        {WIN, R"(\\server\share\)", "."},
        {WIN, R"(\\server\share\dir)", "dir"},
        {WIN, R"(\\?\C:\)", "."},
        {WIN, R"(\\?\C:\deep)", "deep"},
        {WIN, R"(\\?\UNC\server\share\dir)", "dir"},
        {WIN, R"(C:\data\..)", "."},
        {WIN, R"(\)", "."},
        {WIN, ".", "."},
        {WIN, "", "."},
        {WIN, "C:\\bad\xFF", "."},
        {WIN, "a\\b\\\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        // A backslash is an ordinary byte of a name on POSIX.
        {POSIX, R"(/data/back\slash)", R"(back\slash)"},
        {POSIX, R"(C:\)", R"(C:\)"},
        {POSIX, "/", "."},
        {POSIX, "/home/me/", "me"},
        {POSIX, "a/..", "."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tarvok::root_name(c.path, c.rules), c.name)
            << c.path << (c.rules == WIN ? " (Windows)" : " (POSIX)");
    }
}

TEST(JoinPath, InsertsTheSystemsSeparatorUnlessOneEndsTheBase) {
    struct Case {
        OsRules rules;
        const char* base;
        const char* joined;  // with "x"
    };
    const std::vector<Case> cases = {
        {WIN, R"(C:\data)", R"(C:\data\x)"},
        {WIN, R"(C:\)", R"(C:\x)"},
        {WIN, "C:/data/", "C:/data/x"},
        {WIN, "", "x"},
        {WIN, "C:", "C:x"},  // C:\x would be another file: C: alone is the drive's current folder
        {POSIX, "/data", "/data/x"},
        {POSIX, R"(/data\)", R"(/data\/x)"},
        {POSIX, "C:", "C:/x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tarvok::join_path(c.base, "x", c.rules), c.joined) << c.base;
        // A directory's path, which details and tooltips show, is built by the same rule as
        // the paths progress and skipped entries show.
        const tarvok::DirPath dir = tarvok::DirPath::whole(c.base).child("x");
        // child() is given no rules, so the separator can only be settled here in text(), where it
        // has to agree with join_path.
        EXPECT_EQ(dir.text(c.rules), c.joined) << c.base;
        // One level further down, the join is applied to its own result: C: gives C:x and then
        // C:x\y, so leaving out the separator after a bare drive must not carry over to the names
        // below it.
        EXPECT_EQ(dir.child("y").text(c.rules), tarvok::join_path(c.joined, "y", c.rules));
    }
}

// The prefix (a drive, or a server with its share) is one component and the root after it another.
// Repeated separators and a "." between names vanish, but ".." stays, because dropping it together
// with the name before it could lead elsewhere when that name is a link.
TEST(SplitComponents, BothSeparatorsSplitOnWindowsWithPrefixAndRootKept) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(tarvok::split_components(R"(a\b/c\\.\d)", WIN), (V{"a", "b", "c", "d"}));
    EXPECT_EQ(tarvok::split_components(R"(C:\a\..)", WIN), (V{"C:", "\\", "a", ".."}));
    // The root comes back as a backslash even where the path was written with a forward slash, so
    // both spellings split alike.
    EXPECT_EQ(tarvok::split_components("C:/a", WIN), (V{"C:", "\\", "a"}));
    EXPECT_EQ(tarvok::split_components(R"(\\srv\share\a)", WIN), (V{R"(\\srv\share)", "\\", "a"}));
    // The \\?\ form is literal: only backslashes separate, and "." is a name.
    EXPECT_EQ(tarvok::split_components(R"(\\?\C:\a/b\.)", WIN), (V{R"(\\?\C:)", "\\", "a/b", "."}));
    // A leading "." is kept, unlike the one in the middle of the first path above.
    EXPECT_EQ(tarvok::split_components(R"(.\a)", WIN), (V{".", "a"}));
    EXPECT_EQ(tarvok::split_components(R"(a\b/c)", POSIX), (V{R"(a\b)", "c"}));
}

// Found by fuzzing: \\?\C:\x, which the system makes of //?/C:/x, was taken for a share named
// "?" and became \\?\UNC\?\C:\x, which opens nothing.
TEST(VerbatimForm, DrivesAndSharesGetThePrefixDeviceFormsKeepTheirs) {
    const struct {
        const char* full;
        const char* verbatim;
    } cases[] = {
        {R"(C:\data\photos)", R"(\\?\C:\data\photos)"},
        {R"(C:\)", R"(\\?\C:\)"},
        {R"(\\server\share\dir)", R"(\\?\UNC\server\share\dir)"},
        {R"(\\?\C:\data)", R"(\\?\C:\data)"},
        {R"(\\?\UNC\server\share)", R"(\\?\UNC\server\share)"},
        {R"(\\.\pipe\name)", R"(\\.\pipe\name)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tarvok::verbatim_form(std::string_view(c.full)), c.verbatim) << c.full;
        const std::u16string wide = tarvok::utf8_to_utf16(c.full);  // as Windows' paths are
        // The wide overload is held to the same table, with both columns converted from UTF-8, so
        // the two widths cannot drift apart.
        EXPECT_EQ(tarvok::verbatim_form(std::u16string_view(wide)),
                  tarvok::utf8_to_utf16(c.verbatim))
            << c.full;
    }
}

// The file name takes the place of the last name, and the rest of the path stays as typed:
// C:/data/photos keeps its forward slash and only the added separator is a backslash. Where no
// ordinary name ends the path (a root, a share, "." or ".."), nothing is cut and the file goes
// inside. C:photos leaves C:, which takes no separator.
TEST(ExportFilePathRule, BesideTheScannedFolderOrInsideARoot) {
    struct Case {
        OsRules rules;
        const char* input;
        const char* file;
    };
    const std::vector<Case> cases = {
        {WIN, R"(C:\data\photos)", R"(C:\data\tarvok-scan-export.csv)"},
        {WIN, R"(C:\data\photos\)", R"(C:\data\tarvok-scan-export.csv)"},
        {WIN, R"(C:\data\photos\.)", R"(C:\data\tarvok-scan-export.csv)"},
        {WIN, "C:/data/photos", "C:/data\\tarvok-scan-export.csv"},
        {WIN, R"(C:\data)", R"(C:\tarvok-scan-export.csv)"},
        {WIN, R"(C:\)", R"(C:\tarvok-scan-export.csv)"},
        {WIN, "C:", "C:tarvok-scan-export.csv"},
        {WIN, "C:photos", "C:tarvok-scan-export.csv"},
        {WIN, R"(\\server\share\dir)", R"(\\server\share\tarvok-scan-export.csv)"},
        {WIN, R"(\\server\share)", R"(\\server\share\tarvok-scan-export.csv)"},
        {WIN, R"(C:\data\..)", R"(C:\data\..\tarvok-scan-export.csv)"},
        {WIN, ".", R"(.\tarvok-scan-export.csv)"},
        {WIN, "photos", "tarvok-scan-export.csv"},
        {WIN, "", "tarvok-scan-export.csv"},
        {POSIX, R"(/data/back\slash)", "/data/tarvok-scan-export.csv"},
        {POSIX, "/", "/tarvok-scan-export.csv"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tarvok::export_file_path(c.input, c.rules), c.file) << c.input;
}

TEST(ContainingFolder, TheLastNameCutOffDownToTheRoot) {
    struct Case {
        OsRules rules;
        const char* path;
        const char* folder;
    };
    const std::vector<Case> cases = {
        {POSIX, "/usr/share/doc", "/usr/share"},
        {POSIX, "/usr//share//", "/usr"},
        {POSIX, "/usr", "/"},
        {POSIX, "docs/a.txt", "docs"},
        {POSIX, "a.txt", "."},
        {POSIX, R"(/data/back\slash)", "/data"},
        {POSIX, "/", "/"},
        {POSIX, "/usr/..", "/usr/.."},
        {WIN, R"(C:\Users\me\a.txt)", R"(C:\Users\me)"},
        {WIN, "C:/Users/me", "C:/Users"},
        {WIN, R"(C:\a.txt)", R"(C:\)"},
        {WIN, "C:a.txt", "C:"},
        {WIN, R"(\\server\share\a.txt)", R"(\\server\share\)"},
        {WIN, R"(\\server\share)", R"(\\server\share)"},
        {WIN, R"(\\?\C:\dir\a.txt)", R"(\\?\C:\dir)"},
        {WIN, R"(C:\)", R"(C:\)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tarvok::containing_folder(c.path, c.rules), c.folder) << c.path;
    }
}

// The same number can mean different things: 5 is a denial on Windows but not on POSIX, and 13 the
// other way round. A code must therefore be judged by the rules of the system that gave it.
TEST(AccessDenied, IsTheSystemsOwnCodesOnly) {
    struct Case {
        OsRules rules;
        int code;
        bool denied;
    };
    const std::vector<Case> cases = {
        {WIN, 5, true},        {WIN, 10013, true}, {WIN, 2, false},   {WIN, 3, false},
        {WIN, 13, false},      {WIN, 1, false},    {WIN, 0, false},  // EACCES and EPERM's numbers
        {POSIX, 13, true},     {POSIX, 1, true},   {POSIX, 5, false}, {POSIX, 2, false},
        {POSIX, 10013, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tarvok::is_access_denied_code(c.code, c.rules), c.denied)
            << c.code << (c.rules == WIN ? " (Windows)" : " (POSIX)");
    }
}

TEST(WindowsListing, LinksAndJunctionsAreNeverWalked) {
    using tarvok::ATTRIBUTE_DIRECTORY;
    using tarvok::ATTRIBUTE_REPARSE_POINT;
    // An attribute that has no bearing on the answer, to show that the directory bit is tested as
    // a bit and not by comparing the whole value.
    constexpr std::uint32_t READ_ONLY = 0x1;
    // Windows marks name surrogates with the tag bit 0x20000000, which is clear here, so the
    // directory holds its own entries and is walked although it is a reparse point.
    constexpr std::uint32_t TAG_CLOUD = 0x9000001A;  // a placeholder: no name surrogate
    struct Case {
        std::uint32_t attributes;
        std::uint32_t tag;
        bool walked;
    };
    const std::vector<Case> cases = {
        {ATTRIBUTE_DIRECTORY, 0, true},
        {ATTRIBUTE_DIRECTORY | READ_ONLY, 0, true},
        {ATTRIBUTE_DIRECTORY | ATTRIBUTE_REPARSE_POINT, tarvok::TAG_MOUNT_POINT, false},
        {ATTRIBUTE_DIRECTORY | ATTRIBUTE_REPARSE_POINT, tarvok::TAG_SYMLINK, false},
        {ATTRIBUTE_DIRECTORY | ATTRIBUTE_REPARSE_POINT, TAG_CLOUD, true},
        {ATTRIBUTE_DIRECTORY | ATTRIBUTE_REPARSE_POINT, 0, false},  // tag left out: a link
        {ATTRIBUTE_REPARSE_POINT, tarvok::TAG_SYMLINK, false},      // a link to a file
        {0, 0, false},
        // The tag means nothing without the reparse attribute (the field is reused).
        {ATTRIBUTE_DIRECTORY, tarvok::TAG_MOUNT_POINT, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tarvok::is_walked_directory(c.attributes, c.tag), c.walked)
            << std::hex << c.attributes << " " << c.tag;
    }
}

// A replacement stands for a single unpaired unit, and the unit after it is looked at afresh. In
// D83D D83D DE00 the first has no partner, but the second still pairs with DE00, giving one
// replacement and then U+1F600.
TEST(Utf16, UnpairedSurrogatesBecomeOneReplacementEach) {
    struct Case {
        std::u16string wide;
        std::string utf8;
    };
    // Rows 1 to 3 are picked by index for the way back below, so new rows belong after them. The
    // literal holding "b" is split because \xBD would otherwise take the b as another hex digit.
    const std::vector<Case> cases = {
        {u"plain", "plain"},
        {u"\u00E9t\u00E9", "\xC3\xA9t\xC3\xA9"},
        {u"\u6587\u4EF6", "\xE6\x96\x87\xE4\xBB\xB6"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},  // a pair
        {std::u16string{u'a', char16_t(0xD800), u'b'},
         "a\xEF\xBF\xBD"
         "b"},
        {std::u16string{char16_t(0xDC00), char16_t(0xD83D)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)},
         "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tarvok::utf16_to_utf8(c.wide), c.utf8) << c.utf8;
    }
    // Well-formed text goes back as it came; ill-formed UTF-8 becomes U+FFFD.
    for (const Case& c : {cases[1], cases[2], cases[3]})
        EXPECT_EQ(tarvok::utf8_to_utf16(c.utf8), c.wide);
    // The byte FF never occurs in UTF-8, so it becomes one U+FFFD while the valid "a" before it is
    // kept.
    EXPECT_EQ(tarvok::utf8_to_utf16("a\xFF"), (std::u16string{u'a', char16_t(0xFFFD)}));
}

}  // namespace
