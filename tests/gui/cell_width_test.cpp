#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/size_text.hpp"
#include "headless.hpp"
#include "text/cell_width.hpp"
#include "text/entry_text.hpp"
#include "text/fonts.hpp"

namespace {

using tarvok::FileNode;
using tarvok::gui::CellWidth;

std::string repeat(const std::string& unit, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += unit;
    return out;
}

float imgui_width(const std::string& text) {
    return ImGui::CalcTextSize(text.c_str()).x;
}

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
    for (std::size_t n = 1; n <= tarvok::gui::count_code_points(mixed); ++n) {
        prefixes.push_back(mixed.substr(0, tarvok::gui::code_point_prefix(mixed, n)));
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

// The widest cells of a directory, against measuring every cell's text. Sizes straddle every unit
// boundary and the roundings that lengthen a text ("1024.00 KB" below one MB).
TEST(CellWidth, WidestCellsOfADirectory) {
    FileNode directory = tarvok::make_root("/d");
    HeadlessUi ui;
    const std::uint64_t sizes[] = {0,
                                   7,
                                   999,
                                   1000,
                                   1023,
                                   1024,
                                   1048570,
                                   1048575,
                                   1048576,
                                   10485760,
                                   1073741823,
                                   1073741824,
                                   99999999999,
                                   1099511627775ull,
                                   1099511627776ull,
                                   ~0ull};
    ui.frame([&] {
        // Names of the widest ASCII glyph, each one glyph wider than the one before: none may be
        // taken for no wider than the widest so far.
        std::string glyph = " ";
        for (char c = ' '; c <= '~'; ++c) {
            if (imgui_width(std::string(1, c)) > imgui_width(glyph)) glyph = std::string(1, c);
        }
        const std::vector<std::string> names = {"a",
                                                "\xFF odd",
                                                repeat("i", 45),
                                                repeat(glyph, 12),
                                                repeat("\xE6\xBC\xA2", 5),
                                                repeat(glyph, 13),
                                                repeat(glyph, 39),
                                                repeat(glyph, 40),
                                                repeat(glyph, 41)};
        const CellWidth width;
        for (std::size_t n = 1; n <= std::size(sizes); ++n) {
            const auto children = directory.children.mut();
            children.clear();
            for (std::size_t i = 0; i < n; ++i) {
                FileNode child;
                child.name = names[i % names.size()];
                child.size = sizes[i];
                children.push_back(child);
            }
            float name = 0.0f;
            float size = 0.0f;
            for (const FileNode& child : directory.children) {
                name = std::max(name, imgui_width(tarvok::gui::name_cell_text(child)));
                size = std::max(size, imgui_width(tarvok::format_size(child.size)));
            }
            EXPECT_EQ(width.widest_name_cell(directory.children), name) << n;
            EXPECT_EQ(width.widest_size_cell(directory.children), size) << n;
        }
    });
}

// Many names a pixel or less apart, in every order: the widest is found however close the
// others come to it.
TEST(CellWidth, WidestAmongManyCloseNames) {
    HeadlessUi ui;
    ui.frame([&] {
        std::mt19937 rng(11);
        FileNode directory = tarvok::make_root("/d");
        const auto children = directory.children.mut();
        const std::string glyphs =
            "ilj.,;:!|'I1tf rJ-_aeoszxcvnu0123456789ABCDEFGHKLNOPRSTUVXYZmwMW@%";
        for (int i = 0; i < 4000; ++i) {
            FileNode child;
            const std::size_t length = 30 + rng() % 14;
            std::string name;
            for (std::size_t k = 0; k < length; ++k) name += glyphs[rng() % glyphs.size()];
            child.name = name;
            child.is_dir = rng() % 7 == 0;
            children.push_back(child);
        }
        const CellWidth width;
        for (int round = 0; round < 3; ++round) {
            std::shuffle(children.begin(), children.end(), rng);
            float expected = 0.0f;
            for (const FileNode& child : directory.children) {
                expected = std::max(expected, imgui_width(tarvok::gui::name_cell_text(child)));
            }
            EXPECT_EQ(width.widest_name_cell(directory.children), expected) << round;
        }
    });
}

// A directory large enough to be measured in parts, on several threads: the widest cell is the
// same, wherever it lies and whether or not only ImGui can measure it.
TEST(CellWidth, LargeDirectoriesMeasuredInPartsAgree) {
    HeadlessUi ui;
    ui.frame([&] {
        FileNode directory = tarvok::make_root("/d");
        const auto children = directory.children.mut();
        for (int i = 0; i < 70000; ++i) {
            FileNode child;
            std::string name = "file_";
            name += std::to_string(i * 7919 % 70000);
            name += ".dat";
            child.name = name;
            children.push_back(child);
        }
        const CellWidth width;
        std::string wide_odd = "\xFF";  // only ImGui measures it
        wide_odd += repeat("W", 30);
        for (const std::size_t at : {std::size_t{3}, std::size_t{35000}, std::size_t{69999}}) {
            for (const std::string& name : {repeat("W", 38), wide_odd}) {
                const auto list = directory.children.mut();
                const std::string kept = list[at].name;
                list[at].name = name;
                float expected = 0.0f;
                for (const FileNode& child : directory.children) {
                    expected = std::max(expected, imgui_width(tarvok::gui::name_cell_text(child)));
                }
                EXPECT_EQ(width.widest_name_cell(directory.children), expected) << at;
                directory.children.mut()[at].name = kept;
            }
        }
    });
}

}  // namespace
