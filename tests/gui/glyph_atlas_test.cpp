#include "text/glyph_atlas.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "headless.hpp"
#include "script_samples.hpp"
#include "text/fonts.hpp"
#include "text/icons.hpp"
#include "text/one_line.hpp"
#include "tree/file_node.hpp"

namespace {

using tarvok::gui::FontRole;

TEST(GlyphAtlas, EveryNotedCharacterGetsARealGlyphInEveryStyle) {
    HeadlessUi ui;
    tarvok::gui::GlyphAtlas atlas;
    for (const auto& name : SCRIPT_SAMPLES) atlas.note(name);
    // The symbols control characters in names are shown as.
    std::string controls;
    for (char c = 1; c < 0x20; ++c) controls.push_back(c);
    controls.push_back('\x7F');
    atlas.note(tarvok::gui::one_line(controls));
    ASSERT_TRUE(atlas.needs_rebuild());
    atlas.rebuild(ImGui::GetIO(), 1.0f);
    EXPECT_FALSE(atlas.needs_rebuild());

    for (const auto role :
         {FontRole::Body, FontRole::Heading, FontRole::Small, FontRole::Monospace}) {
        ImFont* f = tarvok::gui::font(role);
        atlas.wanted().for_each([&](char32_t c) {
            if (c < 0x21 || c == 0xA0 || c == 0xAD) return;  // blanks and the soft hyphen
            const ImFontGlyph* glyph = f->FindGlyphNoFallback(static_cast<ImWchar>(c));
            EXPECT_NE(glyph, nullptr) << "role " << static_cast<int>(role) << " U+" << std::hex
                                      << static_cast<unsigned>(c);
        });
    }
    // Icons still answer at their label code points after a rebuild.
    for (const auto& icon : tarvok::gui::icon::TABLE) {
        EXPECT_NE(tarvok::gui::font(FontRole::Body)
                      ->FindGlyphNoFallback(static_cast<ImWchar>(icon.code_point)),
                  nullptr);
    }
}

TEST(GlyphAtlas, RebuildsOnlyWhenANewCharacterAppears) {
    HeadlessUi ui;
    tarvok::gui::GlyphAtlas atlas;
    atlas.note("plain ascii");
    atlas.rebuild(ImGui::GetIO(), 1.0f);
    atlas.note("plain ascii again");
    EXPECT_FALSE(atlas.needs_rebuild());
    atlas.note("bad\xFF");  // an invalid byte is drawn as U+FFFD, which is always baked
    EXPECT_FALSE(atlas.needs_rebuild());
    for (const char* text : {"\xD0\x96", "\xF0\x9F\x98\x80"}) {  // U+0416, U+1F600
        atlas.note(text);
        EXPECT_TRUE(atlas.needs_rebuild()) << text;
        atlas.rebuild(ImGui::GetIO(), 1.0f);
        atlas.note(text);
        EXPECT_FALSE(atlas.needs_rebuild()) << text;
    }
    EXPECT_EQ(atlas.rebuild_count(), 3u);
}

// A directory's names, noted at once (in parts, one a core, when it is this large), want the
// same characters as its names noted one by one: those of names in any part, at the ends of a
// part too, and the symbols of control characters.
TEST(GlyphAtlas, ADirectorysNamesAreNotedAsEachNameIs) {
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
    at_once.note_names(root.children);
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

}  // namespace
