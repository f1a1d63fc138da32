#include "text/glyph_atlas.hpp"

#include <gtest/gtest.h>

#include <string>

#include "headless.hpp"
#include "script_samples.hpp"
#include "text/fonts.hpp"

namespace {

using tarvok::gui::FontRole;

TEST(GlyphAtlas, EveryNotedCharacterGetsARealGlyphInEveryStyle) {
    HeadlessUi ui;
    tarvok::gui::GlyphAtlas atlas;
    for (const auto& name : SCRIPT_SAMPLES) atlas.note(name);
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
    EXPECT_NE(tarvok::gui::font(FontRole::Body)->FindGlyphNoFallback(0xE24A), nullptr);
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

}  // namespace
