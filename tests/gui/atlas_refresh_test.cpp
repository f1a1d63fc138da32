#include <gtest/gtest.h>
#include <imgui.h>

#include <mutex>
#include <optional>
#include <string>

#include "app/scan_app.hpp"
#include "headless.hpp"
#include "text/glyph_atlas.hpp"
#include "text/icons.hpp"

namespace {

// A name of narrow letters the first atlas lacks: drawn at first as wide replacement glyphs,
// then, once the atlas has them, at their real width. What was measured with the old atlas must
// not outlive it.
TEST(AtlasRefresh, NameWidthsAreMeasuredAgainAfterTheAtlasGainsTheirGlyphs) {
    HeadlessUi ui;
    tarvok::gui::GlyphAtlas glyphs;
    glyphs.rebuild(ImGui::GetIO(), 1.0f);
    std::string name;
    for (int i = 0; i < 30; ++i) name += "\xD1\x96";  // U+0456, a dotted i
    tarvok::gui::ScanApp app(
        "/data", [](auto) { return std::optional<std::string>(); }, &glyphs);
    tarvok::FileNode root = tarvok::make_root("/data");
    tarvok::insert_file(root, name, 10);
    {
        std::lock_guard lock(app.shared_state->mutex);
        app.shared_state->state = tarvok::gui::Finished{std::move(root), {}};
    }
    ui.frame([&] { app.update(); });
    const float measured_before = app.result_cache.tree.widest_name;
    ASSERT_TRUE(glyphs.needs_rebuild());
    glyphs.rebuild(ImGui::GetIO(), 1.0f);

    ui.frame([&] { app.update(); });
    const std::string cell = std::string(tarvok::gui::icon::FILE) + " " + name;
    const float real_width = ImGui::CalcTextSize(cell.c_str()).x;
    EXPECT_LT(real_width, measured_before);
    EXPECT_FLOAT_EQ(app.result_cache.tree.widest_name, real_width);
}

}  // namespace
