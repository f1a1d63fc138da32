#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include "app/scan_app.hpp"
#include "headless.hpp"
#include "result_fixture.hpp"
#include "survey/directory_survey.hpp"
#include "text/glyph_atlas.hpp"
#include "text/icons.hpp"
#include "widgets/widget_probe.hpp"

namespace {

// U+0456, a dotted i: a narrow letter the first atlas lacks, drawn as the wide replacement
// glyph until the atlas has it.
constexpr const char* DOTTED_I = "\xD1\x96";

// The application with a glyph atlas of its own, first built with no name noted.
class AtlasRefresh : public ::testing::Test {
protected:
    AtlasRefresh() {
        ImGui::GetIO().UserData = &probe_;
        glyphs_.rebuild(ImGui::GetIO(), 1.0f);
    }
    ~AtlasRefresh() override { ImGui::GetIO().UserData = nullptr; }

    void show(tarvok::FileNode root) {
        std::lock_guard lock(app_.shared_state->mutex);
        app_.shared_state->state = tarvok::gui::Finished{std::move(root), {}};
    }

    void frame() {
        ui_.frame([&] { app_.update(); });
    }

    // As the window runs: the atlas is rebuilt before a frame whenever a noted character lacks.
    void window_frame() {
        if (glyphs_.needs_rebuild()) glyphs_.rebuild(ImGui::GetIO(), 1.0f);
        frame();
    }

    [[nodiscard]] static float cell_width(const std::string& name) {
        const std::string cell = std::string(tarvok::gui::icon::FILE) + " " + name;
        return ImGui::CalcTextSize(cell.c_str()).x;
    }

    HeadlessUi ui_;
    tarvok::gui::WidgetProbe probe_;
    tarvok::gui::GlyphAtlas glyphs_;
    tarvok::gui::ScanApp app_{"/data", [](auto) { return std::optional<std::string>(); }, &glyphs_};
};

std::string dotted_name(int letters) {
    std::string name;
    for (int i = 0; i < letters; ++i) name += DOTTED_I;
    return name;
}

// What was measured with the old atlas must not outlive it: a name of letters the first atlas
// lacks is measured again, at its real width, once the atlas has them.
TEST_F(AtlasRefresh, NameWidthsAreMeasuredAgainAfterTheAtlasGainsTheirGlyphs) {
    const std::string name = dotted_name(30);
    tarvok::FileNode root = tarvok::make_root("/data");
    tarvok::insert_file(root, name, 10);
    show(std::move(root));
    frame();
    ASSERT_NE(app_.shown_survey(), nullptr);
    const float measured_before = app_.shown_survey()->widest_name;
    ASSERT_TRUE(glyphs_.needs_rebuild());
    glyphs_.rebuild(ImGui::GetIO(), 1.0f);

    frame();
    const float real_width = cell_width(name);
    EXPECT_LT(real_width, measured_before);
    EXPECT_FLOAT_EQ(app_.shown_survey()->widest_name, real_width);
}

// A large directory waits for the atlas to gain its characters and is measured with them: the
// first frame that shows it already has their glyphs and their real widths, which then hold.
TEST_F(AtlasRefresh, ALargeDirectoryIsShownWithTheGlyphsOfItsNames) {
    const std::string name = dotted_name(30);
    tarvok::FileNode root = tarvok::make_root("/data");
    tarvok::add_child(root, name, false, 10);
    for (std::size_t i = 1; i < tarvok::gui::SURVEYED_APART_FROM; ++i) {
        std::string plain = "f";
        plain += std::to_string(i);
        tarvok::add_child(root, plain, false, 1);
    }
    show(std::move(root));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!app_.navigation_stack && std::chrono::steady_clock::now() < deadline) window_frame();
    ASSERT_TRUE(app_.navigation_stack.has_value());
    EXPECT_TRUE(glyphs_.wanted().contains(0x0456));
    EXPECT_GE(glyphs_.rebuild_count(), 2u);
    const tarvok::gui::DirectorySurvey* shown = app_.shown_survey();
    ASSERT_NE(shown, nullptr);
    const float measured = shown->widest_name;
    window_frame();
    EXPECT_FALSE(glyphs_.needs_rebuild());
    EXPECT_EQ(app_.shown_survey(), shown);  // not measured again
    ui_.frame([&] { EXPECT_FLOAT_EQ(measured, cell_width(name)); });
}

// Going up from a directory entered while it waits for the atlas (its names' characters are not
// baked yet) returns to the directory shown, as going up right after entering does.
TEST_F(AtlasRefresh, GoingUpFromADirectoryStillArrivingStaysWhereItWas) {
    tarvok::FileNode root = tarvok::make_root("/data");
    tarvok::FileNode& sub = tarvok::add_child(root, "sub", true, 0);
    tarvok::FileNode& big = tarvok::add_child(sub, "big", true, 0);
    for (std::size_t i = 0; i < tarvok::gui::SURVEYED_APART_FROM; ++i) {
        std::string name = DOTTED_I;
        name += std::to_string(i);
        tarvok::add_child(big, name, false, 1);
    }
    tarvok::add_child(sub, "small.txt", false, 1);
    tarvok::compute_sizes(root);
    show(std::move(root));
    frame();
    ASSERT_TRUE(app_.navigation_stack.has_value());
    app_.navigation_stack->push_back(app_.navigation_stack->back().children[0]);  // in "sub"
    frame();

    // Entered as a double click enters it; it waits, for the rebuild never comes here.
    const auto update = [&] { app_.update(); };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!glyphs_.needs_rebuild() && std::chrono::steady_clock::now() < deadline) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = io.MouseDoubleClickTime;
        frame();
        io.DeltaTime = 1.0f / 60.0f;
        ui_.double_click(name_cell_centre(0), update);
    }
    ASSERT_TRUE(app_.arriving());
    ASSERT_EQ(app_.navigation_stack->size(), 2u);
    const std::string go_up = std::string(tarvok::gui::icon::GO_UP) + " Go Up";
    ASSERT_TRUE(probe_.rects.contains(go_up));
    ui_.click(probe_.rects.at(go_up).centre(), update);
    EXPECT_FALSE(app_.arriving());
    ASSERT_EQ(app_.navigation_stack->size(), 2u);
    EXPECT_EQ(app_.navigation_stack->back().name, "sub");
}

}  // namespace
