#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "base/size_text.hpp"
#include "headless.hpp"
#include "imgui_text.hpp"
#include "text/cell_width.hpp"
#include "text/entry_text.hpp"
#include "text/fonts.hpp"

namespace {

using tarvok::FileNode;
using tarvok::gui::CellWidth;

// Names whose cells the fast path measures and names it must hand to ImGui: every width must
// be ImGui's own, bit for bit, at the default and at a scaled font size.
TEST(CellWidth, NameCellsMeasureAsImGuiMeasuresThem) {
    const std::string names[] = {
        "a",
        "report-final_12.docx",
        repeat("W", 40),
        repeat("W", 41),
        repeat("i", 39) + "\xC3\xA9\xC3\xA9",
        repeat("\xC3\xA9", 40),
        repeat("\xC3\xA9", 41),
        repeat("\xE6\xBC\xA2", 45),                   // CJK, three bytes each
        "emoji \xF0\x9F\x93\x81 folder",              // beyond the BMP
        "line\nbreak and a much longer second line",  // measured per line
        "carriage\rreturn",
        "tab\there",
        "bad \xFF byte",
        "stray \x80 continuation",
        "cut \xC3",
        "surrogate \xED\xA0\x80",
        "overlong \xC0\xAF",
        "\x7F delete",
    };
    // Every prefix of a mixed name, so that the sums end on many different fractions.
    std::vector<std::string> prefixes;
    const std::string mixed = repeat("Ab \xC3\xA9\xE6\xBC\xA2.jpg_1", 6);
    for (std::size_t n = 1; n <= tarvok::count_code_points(mixed); ++n) {
        prefixes.push_back(mixed.substr(0, tarvok::code_point_prefix(mixed, n)));
    }
    HeadlessUi ui;
    for (const float font_scale : {1.0f, 1.37f}) {
        ui.frame([&] {
            ImGui::SetWindowFontScale(font_scale);
            const CellWidth width;
            for (const bool is_dir : {false, true}) {
                const auto check = [&](const std::string& name) {
                    FileNode entry;
                    entry.name = name;
                    entry.is_dir = is_dir;
                    EXPECT_EQ(width.name_cell(entry),
                              imgui_width(tarvok::gui::name_cell_text(entry)))
                        << name << " scale " << font_scale;
                };
                for (const std::string& name : names) check(name);
                for (const std::string& name : prefixes) check(name);
            }
            for (const std::uint64_t size : {0ull, 999ull, 1023ull, 1024ull, 123456789ull, ~0ull}) {
                const std::string text = tarvok::format_size(size);
                EXPECT_EQ(width.text(text), imgui_width(text)) << text;
            }
            EXPECT_EQ(width.text(""), 0.0f);
        });
    }
}

}  // namespace
