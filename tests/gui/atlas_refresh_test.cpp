#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include "app/scan_app.hpp"
#include "headless.hpp"
#include "result_fixture.hpp"
#include "text/directory_survey.hpp"
#include "text/glyph_atlas.hpp"
#include "text/icons.hpp"
#include "text/widget_probe.hpp"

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
    ASSERT_NE(app.shown_survey(), nullptr);
    const float measured_before = app.shown_survey()->widest_name;
    ASSERT_TRUE(glyphs.needs_rebuild());
    glyphs.rebuild(ImGui::GetIO(), 1.0f);

    ui.frame([&] { app.update(); });
    const std::string cell = std::string(tarvok::gui::icon::FILE) + " " + name;
    const float real_width = ImGui::CalcTextSize(cell.c_str()).x;
    EXPECT_LT(real_width, measured_before);
    EXPECT_FLOAT_EQ(app.shown_survey()->widest_name, real_width);
}

// A large directory waits for the atlas to gain its characters and is measured with them: the
// first frame that shows it already has their glyphs and their real widths, which then hold.
TEST(AtlasRefresh, ALargeDirectoryIsShownWithTheGlyphsOfItsNames) {
    HeadlessUi ui;
    tarvok::gui::GlyphAtlas glyphs;
    glyphs.rebuild(ImGui::GetIO(), 1.0f);
    std::string name;
    for (int i = 0; i < 30; ++i) name += "\xD1\x96";  // U+0456, a dotted i
    tarvok::gui::ScanApp app(
        "/data", [](auto) { return std::optional<std::string>(); }, &glyphs);
    tarvok::FileNode root = tarvok::make_root("/data");
    tarvok::add_child(root, name, false, 10);
    for (std::size_t i = 1; i < tarvok::gui::SURVEYED_APART_FROM; ++i) {
        std::string plain = "f";
        plain += std::to_string(i);
        tarvok::add_child(root, plain, false, 1);
    }
    {
        std::lock_guard lock(app.shared_state->mutex);
        app.shared_state->state = tarvok::gui::Finished{std::move(root), {}};
    }
    // As the window runs: the atlas is rebuilt before a frame whenever a noted character lacks.
    const auto window_frame = [&] {
        if (glyphs.needs_rebuild()) glyphs.rebuild(ImGui::GetIO(), 1.0f);
        ui.frame([&] { app.update(); });
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!app.navigation_stack && std::chrono::steady_clock::now() < deadline) window_frame();
    ASSERT_TRUE(app.navigation_stack.has_value());
    EXPECT_TRUE(glyphs.wanted().contains(0x0456));
    EXPECT_GE(glyphs.rebuild_count(), 2u);
    const tarvok::gui::DirectorySurvey* shown = app.shown_survey();
    ASSERT_NE(shown, nullptr);
    const float measured = shown->widest_name;
    window_frame();
    EXPECT_FALSE(glyphs.needs_rebuild());
    EXPECT_EQ(app.shown_survey(), shown);  // not measured again
    const std::string cell = std::string(tarvok::gui::icon::FILE) + " " + name;
    ui.frame([&] { EXPECT_FLOAT_EQ(measured, ImGui::CalcTextSize(cell.c_str()).x); });
}

// Going up from a directory entered while it waits for the atlas (its names' characters are not
// baked yet) returns to the directory shown, as going up right after entering does.
TEST(AtlasRefresh, GoingUpFromADirectoryStillArrivingStaysWhereItWas) {
    HeadlessUi ui;
    tarvok::gui::WidgetProbe probe;
    ImGui::GetIO().UserData = &probe;
    tarvok::gui::GlyphAtlas glyphs;
    glyphs.rebuild(ImGui::GetIO(), 1.0f);
    tarvok::gui::ScanApp app(
        "/data", [](auto) { return std::optional<std::string>(); }, &glyphs);
    tarvok::FileNode root = tarvok::make_root("/data");
    tarvok::FileNode& sub = tarvok::add_child(root, "sub", true, 0);
    tarvok::FileNode& big = tarvok::add_child(sub, "big", true, 0);
    for (std::size_t i = 0; i < tarvok::gui::SURVEYED_APART_FROM; ++i) {
        std::string name = "\xD1\x96";  // U+0456, not in the first atlas
        name += std::to_string(i);
        tarvok::add_child(big, name, false, 1);
    }
    tarvok::add_child(sub, "small.txt", false, 1);
    tarvok::compute_sizes(root);
    {
        std::lock_guard lock(app.shared_state->mutex);
        app.shared_state->state = tarvok::gui::Finished{std::move(root), {}};
    }
    const auto update = [&] { app.update(); };
    const auto draw = [&] { ui.frame(update); };
    draw();
    ASSERT_TRUE(app.navigation_stack.has_value());
    app.navigation_stack->push_back(app.navigation_stack->back().children[0]);  // in "sub"
    draw();

    // Entered as a double click enters it; it waits, for the rebuild never comes here.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!glyphs.needs_rebuild() && std::chrono::steady_clock::now() < deadline) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = io.MouseDoubleClickTime;
        draw();
        io.DeltaTime = 1.0f / 60.0f;
        ui.double_click(name_cell_centre(0), update);
    }
    ASSERT_TRUE(app.arriving());
    ASSERT_EQ(app.navigation_stack->size(), 2u);
    const std::string go_up = std::string(tarvok::gui::icon::GO_UP) + " Go Up";
    ASSERT_TRUE(probe.rects.contains(go_up));
    ui.click(probe.rects.at(go_up).centre(), update);
    EXPECT_FALSE(app.arriving());
    ASSERT_EQ(app.navigation_stack->size(), 2u);
    EXPECT_EQ(app.navigation_stack->back().name, "sub");
    ImGui::GetIO().UserData = nullptr;
}

}  // namespace
