#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/scan_app.hpp"
#include "fake_panel_image.hpp"
#include "result_fixture.hpp"
#include "text/fonts.hpp"
#include "text/glyph_atlas.hpp"
#include "text/widget_probe.hpp"
#include "treemap/treemap_scene.hpp"

namespace {

using namespace tarvok;
using namespace tarvok::gui;

constexpr ImU32 WHITE = IM_COL32(255, 255, 255, 255);
constexpr ImU32 BACKGROUND = IM_COL32(15, 16, 22, 255);

std::vector<std::uint64_t> halving_sizes(std::size_t n) {
    std::vector<std::uint64_t> sizes;
    for (std::size_t i = 0; i < n; ++i) sizes.push_back(1'000'000'000 / (i + 1));
    return sizes;
}

PaintSetting setting_for(const ImDrawList& list, ImVec2 scale) {
    ImGui::PushFont(font(FontRole::Small));
    const float label_size = ImGui::GetFontSize();
    ImGui::PopFont();
    return {list._CmdHeader.ClipRect,
            font(FontRole::Small),
            label_size,
            list._CmdHeader.TextureId,
            ImGui::GetDrawListSharedData()->TexUvWhitePixel,
            list.Flags,
            ImGui::GetIO().DisplaySize,
            scale,
            BACKGROUND};
}

// One frame of a scene on its own, as the treemap view runs it; returns what the window drew.
std::vector<DrawnVertex> scene_frame(HeadlessUi& ui, TreemapScene& scene, const FileNode& root,
                                     const ImRect& area, std::size_t selected, PanelImage* image,
                                     std::optional<PaintSetting>* used = nullptr) {
    std::vector<DrawnVertex> window;
    ui.frame([&] {
        ImDrawList list(ImGui::GetDrawListSharedData());
        list._ResetForNewFrame();
        list.Flags |= ImDrawListFlags_AllowVtxOffset;
        list.PushClipRect(area.Min, area.Max);
        list.PushTextureID(ImGui::GetIO().Fonts->TexID);
        const PaintSetting setting = setting_for(list, ImVec2(1, 1));
        if (used != nullptr) *used = setting;
        scene.draw(list, root.children, area, setting, selected, image);
        append_drawn(list, window);
    });
    return window;
}

// The picture holds every tile exactly as the window would draw them, each once, and the window
// then only shows it: one textured quad over the area, a texel per pixel.
TEST(TreemapPicture, HoldsEveryTileAsDrawnAndIsShownAsOneQuad) {
    HeadlessUi ui;
    ResultFixture f(halving_sizes(300), {1, 4});
    const ImRect area(ImVec2(700, 158), ImVec2(983, 640));
    FakePanelImage image;
    TreemapScene scene;
    std::optional<PaintSetting> setting;
    const auto window = scene_frame(ui, scene, f.root, area, 7, &image, &setting);
    ASSERT_TRUE(scene.shown());
    EXPECT_EQ(image.restarts, 1);
    EXPECT_EQ(image.background, BACKGROUND);

    // The tiles come first, none selected, then the selected tile's surroundings again.
    std::vector<DrawnVertex> direct;
    ui.frame([&] {
        const TreemapGeometry geometry = lay_out_treemap(as_span(f.root.children), area);
        const TileBrush brush(geometry, f.root.children, *setting);
        ImDrawList list(ImGui::GetDrawListSharedData());
        brush.start(list);
        for (std::size_t i = 0; i < brush.size(); ++i) brush.paint(list, i, false);
        append_drawn(list, direct);
    });
    ASSERT_GT(image.painted.size(), direct.size());
    EXPECT_TRUE(std::equal(direct.begin(), direct.end(), image.painted.begin()));

    ASSERT_EQ(window.size(), 6u);  // two triangles
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    for (const DrawnVertex& v : window) {
        EXPECT_TRUE(v.vertex.pos.x == area.Min.x || v.vertex.pos.x == area.Max.x);
        EXPECT_TRUE(v.vertex.pos.y == area.Min.y || v.vertex.pos.y == area.Max.y);
        EXPECT_FLOAT_EQ(v.vertex.uv.x, v.vertex.pos.x / display.x);
        EXPECT_FLOAT_EQ(v.vertex.uv.y, 1.0f - v.vertex.pos.y / display.y);
    }

    // Later frames add nothing to the picture.
    const std::size_t painted = image.painted.size();
    for (int i = 0; i < 5; ++i) scene_frame(ui, scene, f.root, area, 7, &image);
    EXPECT_EQ(image.painted.size(), painted);
    EXPECT_EQ(image.restarts, 1);
}

// Moving the selection paints the old selected tile's surroundings without the border and the
// new one's with it, the background first and each under a cut that covers the tile.
TEST(TreemapPicture, SelectionMovesByRepaintingBothTilesSurroundings) {
    HeadlessUi ui;
    ResultFixture f(halving_sizes(40));
    const ImRect area(ImVec2(700, 158), ImVec2(983, 640));
    FakePanelImage image;
    TreemapScene scene;
    scene_frame(ui, scene, f.root, area, 0, &image);
    ASSERT_TRUE(scene.shown());
    const ImRect old_tile = scene.rect(0);
    const ImRect new_tile = scene.rect(9);
    ASSERT_FALSE(old_tile.Overlaps(new_tile));

    const std::size_t before = image.painted.size();
    scene_frame(ui, scene, f.root, area, 9, &image);
    const std::vector<DrawnVertex> patch(image.painted.begin() + static_cast<long>(before),
                                         image.painted.end());
    ASSERT_FALSE(patch.empty());
    const auto inside = [](const ImRect& tile, const DrawnVertex& v) {
        return tile.Contains(v.vertex.pos);
    };
    const auto cut_covers = [](const ImRect& tile, const DrawnVertex& v) {
        return v.clip.x <= tile.Min.x && v.clip.y <= tile.Min.y && v.clip.z >= tile.Max.x &&
               v.clip.w >= tile.Max.y;
    };
    bool old_cleared = false;
    bool new_bordered = false;
    for (const DrawnVertex& v : patch) {
        if (v.vertex.col == BACKGROUND && cut_covers(old_tile, v)) old_cleared = true;
        if (v.vertex.col == WHITE) {
            EXPECT_FALSE(inside(old_tile, v)) << "the old border stays";
            if (inside(new_tile, v) && cut_covers(new_tile, v)) new_bordered = true;
        }
    }
    EXPECT_TRUE(old_cleared);
    EXPECT_TRUE(new_bordered);

    // Past the last tile nothing is selected: only the old surroundings are painted again.
    const std::size_t again = image.painted.size();
    scene_frame(ui, scene, f.root, area, 999, &image);
    EXPECT_TRUE(std::none_of(image.painted.begin() + static_cast<long>(again), image.painted.end(),
                             [](const DrawnVertex& v) { return v.vertex.col == WHITE; }));
    EXPECT_GT(image.painted.size(), again);
    EXPECT_EQ(image.restarts, 1);
}

// Without framebuffers the window draws every tile itself, as it always did.
TEST(TreemapPicture, WithoutFramebuffersTilesAreDrawnDirectly) {
    HeadlessUi ui;
    ResultFixture f(halving_sizes(50));
    const ImRect area(ImVec2(700, 158), ImVec2(983, 640));
    FakePanelImage image;
    image.usable = false;
    TreemapScene with_unusable;
    TreemapScene without;
    const auto a = scene_frame(ui, with_unusable, f.root, area, 3, &image);
    const auto b = scene_frame(ui, without, f.root, area, 3, nullptr);
    EXPECT_TRUE(with_unusable.shown());
    EXPECT_EQ(image.restarts, 0);
    EXPECT_GT(a.size(), 50u * 4u);
    EXPECT_TRUE(a == b);
}

// The whole application: the picture is painted again when the directory, the window's size,
// its pixel scale or the glyph atlas changes, and never for pointing, hovering or selecting.
TEST(TreemapPicture, RepaintedOnlyWhenDirectorySizeScaleOrAtlasChange) {
    HeadlessUi ui;
    as_in_the_window();
    ImGuiIO& io = ImGui::GetIO();
    GlyphAtlas glyphs;
    glyphs.rebuild(io, 1.0f);
    FakePanelImage image(false);
    WidgetProbe probe;
    io.UserData = &probe;
    ScanApp app(
        "/data", [](auto) { return std::optional<std::string>(); }, &glyphs, &image);
    FileNode root = make_root("/data");
    for (unsigned i = 0; i < 12; ++i) {
        std::string name = "f";
        name += std::to_string(i);
        insert_file(root, name, 1000u * (20u - i));
    }
    insert_file(root, "sub/inner", 5000);
    compute_sizes(root);
    sort_by_size(root);
    {
        std::lock_guard lock(app.shared_state->mutex);
        app.shared_state->state = Finished{std::move(root), {}};
    }
    const auto update = [&] { app.update(); };
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) ui.frame(update);
    };
    const auto& scene = app.result_cache.treemap;
    frames(3);
    ASSERT_TRUE(scene.shown());
    EXPECT_EQ(image.restarts, 1);

    ui.mouse_at(scene.rect(4).GetCenter());
    frames(3);
    ui.click(scene.rect(5).GetCenter(), update);
    EXPECT_EQ(app.selected_index, 5u);
    ui.click(name_cell_centre(2), update);
    EXPECT_EQ(app.selected_index, 2u);
    ui.mouse_at({-100.0f, -100.0f});
    frames(10);
    EXPECT_EQ(image.restarts, 1) << "repainted for pointing or selecting";

    io.DisplaySize = ImVec2(1100.0f, 700.0f);
    frames(3);
    EXPECT_EQ(image.restarts, 2) << "not repainted for a new size";

    io.DisplayFramebufferScale = ImVec2(2.0f, 2.0f);
    frames(3);
    EXPECT_EQ(image.restarts, 3) << "not repainted for a new pixel scale";

    glyphs.note("\xE4\xB8\xAD");  // a character the atlas lacks
    glyphs.rebuild(io, 1.0f);
    frames(3);
    EXPECT_EQ(image.restarts, 4) << "not repainted for a new atlas";

    const ChildList& shown = app.navigation_stack->back().children;
    const FileNode sub = shown[shown.size() - 1];
    ASSERT_TRUE(sub.is_dir);
    app.navigation_stack->push_back(sub);
    frames(3);
    EXPECT_EQ(image.restarts, 5) << "not repainted for another directory";
    EXPECT_TRUE(scene.shown());
    EXPECT_EQ(scene.tiles().size(), 1u);

    frames(20);
    EXPECT_EQ(image.restarts, 5);
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    io.UserData = nullptr;
}

// Until every tile of a large directory is painted the panel says so, and neither hovering nor
// clicking reaches tiles not yet shown.
TEST(TreemapPicture, LargeDirectorySaysItIsBeingDrawnUntilItIs) {
    HeadlessUi ui;
    as_in_the_window();
    ResultFixture f(halving_sizes(30000));
    FakePanelImage image(false);
    f.image = &image;
    f.selected = 3;
    f.cache.treemap.set_budget({1024, 1000.0});
    ui.frame(f.drawer());
    ASSERT_FALSE(f.cache.treemap.shown());
    ui.click(ImVec2(840.0f, 400.0f), f.drawer());
    EXPECT_EQ(f.selected, 3u);
    int frames = 3;
    while (!f.cache.treemap.shown() && frames < 1000) {
        const float before = f.cache.treemap.progress();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a display's pace
        ui.frame(f.drawer());
        ++frames;
        EXPECT_GE(f.cache.treemap.progress(), before);
    }
    ASSERT_TRUE(f.cache.treemap.shown());
    EXPECT_GT(frames, 4);
    EXPECT_EQ(image.restarts, 1);
    ui.click(f.cache.treemap.rect(0).GetCenter(), f.drawer());
    EXPECT_EQ(f.selected, 0u);
}

}  // namespace
