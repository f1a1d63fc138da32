#include <gtest/gtest.h>
#include <toolkit_internals.hpp>

#include "headless.hpp"
#include "text/fonts.hpp"
#include "text/icons.hpp"

namespace {

using namespace tarvok::gui;

// Every icon a label may carry is drawn with a real glyph of the icon font, in every text style
// that shows labels, and is spelled in the labels as its own code point.
TEST(Fonts, EveryLabelIconAnswersWithARealGlyph) {
    HeadlessUi ui;
    for (const icon::Icon& i : icon::TABLE) {
        const auto code_point = static_cast<unsigned>(i.code_point);
        unsigned decoded = 0;
        const char* text = i.utf8.data();
        ImTextCharFromUtf8(&decoded, text, text + 3);
        EXPECT_EQ(decoded, code_point);
        EXPECT_EQ(text[3], '\0');
        for (const auto role : {FontRole::Body, FontRole::Heading, FontRole::Small}) {
            const ImFontGlyph* glyph =
                font(role)->FindGlyphNoFallback(static_cast<ImWchar>(code_point));
            ASSERT_NE(glyph, nullptr) << std::hex << code_point;
            EXPECT_TRUE(glyph->Visible) << std::hex << code_point;
            EXPECT_EQ(glyph->Codepoint, static_cast<unsigned>(i.glyph)) << std::hex << code_point;
        }
    }
}

}  // namespace
