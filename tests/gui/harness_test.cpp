#include <gtest/gtest.h>

#include "headless.hpp"
#include "text/fonts.hpp"

namespace {

TEST(Fonts, EveryLabelIconAnswersWithARealGlyph) {
    HeadlessUi ui;
    for (const auto role : {tarvok::gui::FontRole::Body, tarvok::gui::FontRole::Heading,
                            tarvok::gui::FontRole::Small}) {
        ImFont* f = tarvok::gui::font(role);
        for (const unsigned cp : {0xE038, 0xE058, 0xE094, 0xE182, 0xE20A, 0xE230, 0xE24A, 0xE256,
                                  0xE2A0, 0xE3D0, 0xE4F6}) {
            const ImFontGlyph* glyph = f->FindGlyphNoFallback(static_cast<ImWchar>(cp));
            ASSERT_NE(glyph, nullptr) << std::hex << cp;
            EXPECT_TRUE(glyph->Visible) << std::hex << cp;
        }
    }
}

}  // namespace
