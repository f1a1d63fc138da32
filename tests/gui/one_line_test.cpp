#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <string>

#include "drawn.hpp"
#include "result_fixture.hpp"
#include "text/cell_width.hpp"
#include "text/entry_text.hpp"
#include "text/one_line.hpp"
#include "treemap/tile_tooltip.hpp"
#include "views/details_panel.hpp"

namespace {

using namespace tarvok;
using namespace tarvok::gui;

// The symbol a control byte is shown as, spelled out here: U+2400 + c, U+2421 for DEL.
std::string picture(unsigned char c) {
    const unsigned code_point = c == 0x7F ? 0x2421 : 0x2400 + c;
    return {static_cast<char>(0xE2), static_cast<char>(0x80 | (code_point >> 6 & 0x3F)),
            static_cast<char>(0x80 | (code_point & 0x3F))};
}

TEST(OneLine, EveryControlCharacterBecomesItsPicture) {
    // Appended piece by piece: GCC 12 warns falsely about "literal" + string + "literal".
    for (unsigned c = 1; c < 0x20; ++c) {
        std::string name("a");
        name.push_back(static_cast<char>(c));
        name.append("b");
        std::string shown("a");
        shown.append(picture(static_cast<unsigned char>(c))).append("b");
        EXPECT_EQ(one_line(name), shown) << c;
    }
    EXPECT_EQ(one_line(std::string("x\x7F")), "x\xE2\x90\xA1");
    EXPECT_EQ(one_line(std::string("new\nline")), "new\xE2\x90\x8Aline");
    EXPECT_EQ(one_line(std::string("cr\r\nlf\t")), "cr\xE2\x90\x8D\xE2\x90\x8Alf\xE2\x90\x89");
    // Everything else is left alone, multi-byte characters and broken bytes included.
    const std::string texts[] = {"", "plain.txt", "\xC3\xA9t\xC3\xA9 \xE4\xB8\xAD", "bad\xFF",
                                 "~ !\"#$%&'()*+,-./"};
    for (const std::string& text : texts) {
        EXPECT_EQ(one_line(text), text);
    }
}

TEST(OneLine, NamesWithoutControlCharactersAreNotCopied) {
    const std::string name = "an ordinary name.txt";
    std::string buffer;
    EXPECT_EQ(one_line(name, buffer).data(), name.data());
    EXPECT_TRUE(buffer.empty());
    const std::string odd = "odd\tname";
    EXPECT_EQ(one_line(odd, buffer), "odd\xE2\x90\x89name");
}

FileNode entry(const std::string& name, bool is_dir = false) {
    FileNode node;
    node.name = name;
    node.is_dir = is_dir;
    return node;
}

// A name is measured as drawn, so the Name column fits what it shows.
TEST(OneLine, CellWidthsMeasureThePictures) {
    HeadlessUi ui;
    ui.frame([] {
        const CellWidth width;
        const std::string names[] = {"new\nline", "tab\there", "del\x7F", std::string(45, '\r'),
                                     "bad\xFF\n"};
        for (const std::string& name : names) {
            const FileNode node = entry(name);
            const std::string shown = name_cell_text(node);
            EXPECT_EQ(shown.find_first_of("\n\r\t\x7F"), std::string::npos);
            EXPECT_EQ(width.name_cell(node), ImGui::CalcTextSize(shown.c_str()).x) << name;
        }
    });
}

TEST(OneLine, ViewsShowPicturesButKeepTheName) {
    FileNode root = make_root("/data/new\nroot");
    insert_file(root, "two\nlines", 10);
    compute_sizes(root);
    const FileNode& child = root.children[0];
    EXPECT_EQ(child.name, "two\nlines");
    const auto tooltip = tooltip_lines(child, 10);
    EXPECT_EQ(tooltip[0], "two" + picture('\n') + "lines");
    EXPECT_EQ(tooltip[4], "Path: /data/new" + picture('\n') + "root/two" + picture('\n') + "lines");
    const auto details = details_lines(root, 0, root, 0);
    EXPECT_EQ(details[4].value, "two" + picture('\n') + "lines");
    EXPECT_EQ(details.back().text.find('\n'), std::string::npos);
}

// A name with line feeds in the selected first row is drawn (in the selection's colour) on one
// line, reaching no lower than a name without them: it never runs over the next row.
TEST(OneLine, ANameNeverLeavesItsRow) {
    HeadlessUi ui;
    ResultFixture f({300, 200, 100});
    const auto lowest_stroke = [&](const std::string& name) {
        f.root.children.mut()[0].name = name;
        f.cache = ResultCache{};
        ui.frame(f.drawer());
        ui.frame(f.drawer());
        float lowest = 0.0f;
        for (const ImVec2& p : drawn::points_in(ImGui::GetColorU32(ImGuiCol_NavHighlight))) {
            lowest = std::max(lowest, p.y);
        }
        return lowest;
    };
    const float plain = lowest_stroke("first line second line third line");
    ASSERT_GT(plain, 0.0f);
    EXPECT_EQ(lowest_stroke("first line\nsecond line\nthird line"), plain);
    EXPECT_EQ(lowest_stroke("first line\rsecond line\x7Fthird line"), plain);
}

}  // namespace
