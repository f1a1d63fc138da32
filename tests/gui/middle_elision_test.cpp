/*
 * Checks how elide_path_middle shortens a path to a given width, with an ellipsis in place of what
 * it drops. The caller passes in the measuring function, here one that counts code points, so the
 * tests need no font or ImGui frame and each expected string can be checked by counting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utf8.hpp"
#include "text/middle_elision.hpp"

namespace {

using tarvok::gui::elide_path_middle;
constexpr tarvok::OsRules WIN = tarvok::OsRules::Windows;

// One point per character, so that the cases read as lengths.
float characters(std::string_view text) {
    return static_cast<float>(tarvok::count_code_points(text));
}

TEST(MiddleElision, TheLastComponentsStayTheMiddleGoesFirst) {
    const std::string path = "/usr/share/icons/hicolor/48x48/apps/firefox.png";  // 47
    struct Case {
        float width;
        std::string shown;
    };
    // At 30 the last three components and the ellipsis take 24, and /usr/ in front makes 29, so
    // the head fits; at 24 it no longer does.
    const std::vector<Case> cases = {
        {47, path},
        {100, path},
        // The last components first; the head where it fits beside as many of them.
        {46, "\u2026/share/icons/hicolor/48x48/apps/firefox.png"},
        {32, "\u2026/hicolor/48x48/apps/firefox.png"},
        {30, "/usr/\u2026/48x48/apps/firefox.png"},
        {24, "\u2026/48x48/apps/firefox.png"},
        {23, "/usr/\u2026/apps/firefox.png"},
        {22, "\u2026/apps/firefox.png"},
        {13, "\u2026/firefox.png"},
        // Too narrow for the last component whole: its end.
        {12, "\u2026firefox.png"},
        {5, "\u2026.png"},
        {1, "\u2026"},
        {0, "\u2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const std::string shown = elide_path_middle(path, c.width, characters);
        EXPECT_EQ(shown, c.shown);
        // The ellipsis alone is one wide and comes back even for width 0, hence the floor of 1.
        EXPECT_LE(characters(shown), std::max(c.width, 1.0f));
    }
}

TEST(MiddleElision, DrivesNamesWithoutSeparatorsAndWideCharacters) {
    EXPECT_EQ(elide_path_middle(R"(C:\Users\me\Documents\report.docx)", 26, characters, WIN),
              "\u2026\\me\\Documents\\report.docx");
    // Keeping Documents as well would take 23, one too many, so only the file name stays and the
    // head has room for two components, 22 in all.
    EXPECT_EQ(elide_path_middle(R"(C:\Users\me\Documents\report.docx)", 22, characters, WIN),
              "C:\\Users\\\u2026\\report.docx");
    EXPECT_EQ(elide_path_middle("Starting...", 11, characters), "Starting...");
    EXPECT_EQ(elide_path_middle("averyveryverylongname", 8, characters), "\u2026ongname");
    // Cut at character boundaries only.
    const std::string cjk = "/\u6587\u4ef6/\u6587\u4ef6\u5939/\u6587\u4ef6\u540d\u79f0";
    EXPECT_EQ(elide_path_middle(cjk, 6, characters), "\u2026/\u6587\u4ef6\u540d\u79f0");
    EXPECT_EQ(elide_path_middle(cjk, 3, characters), "\u2026\u540d\u79f0");
}

}  // namespace
