#include "survey/directory_survey.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/size_text.hpp"
#include "headless.hpp"
#include "imgui_text.hpp"
#include "text/entry_text.hpp"
#include "text/glyph_advances.hpp"
#include "text/glyph_atlas.hpp"
#include "text/one_line.hpp"

namespace {

using tarvok::FileNode;
using tarvok::gui::DirectorySurvey;
using tarvok::gui::GlyphAdvances;

DirectorySurvey survey_of(const tarvok::ChildList& children) {
    tarvok::PartsPool pool(tarvok::gui::SURVEY_PARTS_MOST);
    return tarvok::gui::survey_directory(children, GlyphAdvances::current(), pool);
}

// The widest cells of a directory, against measuring every cell's text. Sizes straddle every unit
// boundary and the roundings that lengthen a text ("1024.00 KB" below one MB).
TEST(DirectorySurvey, WidestCellsOfADirectory) {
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
            const DirectorySurvey survey = survey_of(directory.children);
            EXPECT_EQ(survey.widest_name, name) << n;
            EXPECT_EQ(survey.widest_size, size) << n;
        }
    });
}

// Many names a pixel or less apart, in every order: the widest is found however close the
// others come to it.
TEST(DirectorySurvey, WidestAmongManyCloseNames) {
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
        for (int round = 0; round < 3; ++round) {
            std::shuffle(children.begin(), children.end(), rng);
            float expected = 0.0f;
            for (const FileNode& child : directory.children) {
                expected = std::max(expected, imgui_width(tarvok::gui::name_cell_text(child)));
            }
            EXPECT_EQ(survey_of(directory.children).widest_name, expected) << round;
        }
    });
}

// A directory large enough to be surveyed in parts, on several threads: the widest cell is the
// same, wherever it lies and whether or not the fast path can measure it.
TEST(DirectorySurvey, LargeDirectoriesMeasuredInPartsAgree) {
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
        std::string wide_odd = "\xFF";  // past the fast path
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
                EXPECT_EQ(survey_of(directory.children).widest_name, expected) << at;
                directory.children.mut()[at].name = kept;
            }
        }
    });
}

// A directory's characters, surveyed at once (in parts, one a core, when it is this large), are
// what its names noted one by one want: those of names in any part, at the ends of a part too,
// and the symbols of control characters.
TEST(DirectorySurvey, CharactersAreThoseOfEachNameNoted) {
    HeadlessUi ui;
    constexpr std::size_t COUNT = 100000;
    const char* const special[] = {"\xD0\x96",         "tab\there", "\xE4\xB8\xAD\xE6\x96\x87",
                                   "\xF0\x9F\x98\x80", "bad\xFF",   "\xCE\xA9",
                                   "del\x7F"};
    tarvok::FileNode root = tarvok::make_root("/big");
    for (std::size_t i = 0; i < COUNT; ++i) {
        std::string name = "file_" + std::to_string(i);
        // At the first and last names, at the ends of halves, thirds and quarters, and between.
        const std::size_t marks[] = {0, COUNT / 4, COUNT / 3, COUNT / 2 - 1, COUNT / 2, COUNT - 1};
        const auto mark = std::find(std::begin(marks), std::end(marks), i);
        if (mark != std::end(marks)) name += special[mark - std::begin(marks)];
        if (i == COUNT / 3 + 7) name += special[6];
        tarvok::add_child(root, name, false, i);
    }
    tarvok::gui::GlyphAtlas at_once;
    ui.frame([&] { at_once.note(survey_of(root.children).characters); });
    tarvok::gui::GlyphAtlas one_by_one;
    std::string buffer;
    for (const tarvok::FileNode& child : root.children) {
        one_by_one.note(tarvok::gui::one_line(child.name, buffer));
    }
    EXPECT_TRUE(at_once.needs_rebuild());
    std::u32string wanted;
    std::u32string expected;
    at_once.wanted().for_each([&](char32_t c) { wanted += c; });
    one_by_one.wanted().for_each([&](char32_t c) { expected += c; });
    EXPECT_EQ(wanted, expected);
    EXPECT_TRUE(at_once.wanted().contains(0x1F600));  // the last name of the first half
    EXPECT_TRUE(at_once.wanted().contains(0x03A9));   // the last name
    EXPECT_TRUE(at_once.wanted().contains(0x2409));   // the tab's symbol
    EXPECT_TRUE(at_once.wanted().contains(0x2421));   // DEL's
}

// The survey thread measures with a copy of the frame's font: what it makes is what the frame's
// thread makes. The widths hold for that font at that size only.
TEST(DirectorySurvey, MadeOnAnyThreadFromACopyOfTheFont) {
    HeadlessUi ui;
    FileNode directory = tarvok::make_root("/d");
    for (const char* name : {"report.pdf", "\xE6\xBC\xA2\xE5\xAD\x97", "tab\there", "WWW"}) {
        tarvok::add_child(directory, name, false, 10);
    }
    ui.frame([&] {
        const DirectorySurvey here = survey_of(directory.children);
        const GlyphAdvances copy = GlyphAdvances::current().owned();
        DirectorySurvey there;
        std::thread([&] {
            tarvok::PartsPool pool(tarvok::gui::SURVEY_PARTS_MOST);
            there = tarvok::gui::survey_directory(directory.children, copy, pool);
        }).join();
        EXPECT_EQ(there.widest_name, here.widest_name);
        EXPECT_EQ(there.widest_size, here.widest_size);
        EXPECT_EQ(there.measured_with, here.measured_with);
        EXPECT_TRUE(there.characters.contains(0x6F22));
        EXPECT_TRUE(there.characters.contains(0x2409));  // the tab's picture
        EXPECT_FALSE(there.characters.contains('W'));    // printable ASCII is always held
        EXPECT_TRUE(there.measured_alike(GlyphAdvances::current()));
        ImGui::SetWindowFontScale(1.37f);
        EXPECT_FALSE(there.measured_alike(GlyphAdvances::current()));
    });
}

// A rebuilt atlas leaves a survey's widths exact when it only gained characters the directory
// does not use; once it gains one the directory's names do, they were measured with the
// fallback glyph and are not.
TEST(DirectorySurvey, WidthsHoldUntilTheAtlasGainsACharacterOfTheirNames) {
    HeadlessUi ui;
    tarvok::gui::GlyphAtlas atlas;
    atlas.rebuild(ImGui::GetIO(), 1.0f);
    FileNode directory = tarvok::make_root("/d");
    tarvok::add_child(directory, "plain", false, 1);
    tarvok::add_child(directory, repeat("\xD1\x96", 20), false, 2);  // U+0456, a dotted i
    DirectorySurvey survey;
    ui.frame([&] { survey = survey_of(directory.children); });
    ASSERT_TRUE(survey.characters.contains(0x0456));

    atlas.note("\xD0\x96");  // U+0416, in no name of the directory
    atlas.rebuild(ImGui::GetIO(), 1.0f);
    ui.frame([&] { EXPECT_TRUE(survey.measured_alike(GlyphAdvances::current())); });

    atlas.note(survey.characters);
    ASSERT_TRUE(atlas.needs_rebuild());
    atlas.rebuild(ImGui::GetIO(), 1.0f);
    ui.frame([&] {
        EXPECT_FALSE(survey.measured_alike(GlyphAdvances::current()));
        const DirectorySurvey again = survey_of(directory.children);
        EXPECT_TRUE(again.measured_alike(GlyphAdvances::current()));
        EXPECT_LT(again.widest_name, survey.widest_name);
    });
}

// The directories worth surveying before they are entered: those of SURVEYED_APART_FROM entries
// or more, wherever they lie in a list large enough to be surveyed in parts.
TEST(DirectorySurvey, ListsItsLargeSubdirectoriesInOrder) {
    constexpr std::size_t LARGE = tarvok::gui::SURVEYED_APART_FROM;
    FileNode root = tarvok::make_root("/r");
    const std::size_t count = 70000;
    const std::size_t large_at[] = {0, 40000, count - 1};
    // Names built by appending: GCC 12 takes "x" + std::to_string(i) for an overlapping copy.
    const auto named = [](char first, std::size_t i) {
        std::string name(1, first);
        name += std::to_string(i);
        return name;
    };
    const auto fill = [&](FileNode& dir, std::size_t files) {
        for (std::size_t i = 0; i < files; ++i) tarvok::add_child(dir, named('f', i), false, 1);
    };
    for (std::size_t i = 0; i < count; ++i) {
        FileNode& child = tarvok::add_child(root, named('d', i), i % 2 == 0, 1);
        if (std::find(std::begin(large_at), std::end(large_at), i) != std::end(large_at)) {
            child.is_dir = true;
            fill(child, LARGE);
        } else if (i == 6) {  // a directory one entry short
            fill(child, LARGE - 1);
        }
    }
    HeadlessUi ui;
    ui.frame([&] {
        const DirectorySurvey survey = survey_of(root.children);
        EXPECT_EQ(survey.large_directories,
                  std::vector<std::size_t>(std::begin(large_at), std::end(large_at)));
    });
}

}  // namespace
