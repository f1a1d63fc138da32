/*
 * Drives the atlas through its cycle of noting text, asking whether a rebuild is due and
 * rebuilding, inside a headless ImGui context that must exist before GetIO is called. One test
 * looks up the noted characters in four text styles; the other follows which notes make a rebuild
 * due.
 */
#include "text/glyph_atlas.hpp"

#include <gtest/gtest.h>

#include <string>

#include "headless.hpp"
#include "script_samples.hpp"
#include "text/fonts.hpp"
#include "text/icons.hpp"
#include "text/one_line.hpp"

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
            // The plain FindGlyph would answer a missing character with the fallback glyph and
            // hide the gap.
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
    // The "g" is new to the notes, yet nothing is due: a rebuild depends on what is baked, not on
    // what was noted before.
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
    // One build for the ASCII text and one for each of the two loop characters; the repeated notes
    // and the invalid byte add none.
    EXPECT_EQ(atlas.rebuild_count(), 3u);
}

}  // namespace
