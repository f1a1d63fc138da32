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
#include "treemap/treemap_scene.hpp"
#include "widgets/widget_probe.hpp"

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

// The crowd of tiny tiles goes into the picture at once: the tiles before it one by one, then
// one quad of the crowd's pixels, which the image is given; a tile of the crowd that is
// selected gets its border over that quad.
TEST(TreemapPicture, CrowdIsPaintedAtOnceFromItsPixels) {
    HeadlessUi ui;
    ResultFixture f(halving_sizes(3000));
    const ImRect area(ImVec2(700, 158), ImVec2(983, 640));
    FakePanelImage image;
    TreemapScene scene;
    std::optional<PaintSetting> setting;
    const auto frame = [&](std::size_t selected) {
        ui.frame([&] {
            ImDrawList list(ImGui::GetDrawListSharedData());
            list._ResetForNewFrame();
            list.Flags |= ImDrawListFlags_AllowVtxOffset;
            list.PushClipRect(area.Min, area.Max);
            list.PushTextureID(ImGui::GetIO().Fonts->TexID);
            setting = setting_for(list, ImVec2(1, 1));
            setting->crowd_texture = FakePanelImage::PIXELS;
            scene.draw(list, f.root.children, area, *setting, selected, &image);
        });
    };
    frame(0);
    ASSERT_TRUE(scene.shown());
    const TreemapGeometry geometry = lay_out_treemap(as_span(f.root.children), area);
    ASSERT_GT(geometry.crowd, 10u);
    ASSERT_LT(geometry.crowd, geometry.tiles.size());
    ASSERT_TRUE(image.pixels);
    EXPECT_TRUE(image.pixels->pixels == geometry.crowd_pixels->pixels);

    std::vector<DrawnVertex> tiles;
    ui.frame([&] {
        const TileBrush brush(geometry, f.root.children, *setting);
        ImDrawList list(ImGui::GetDrawListSharedData());
        brush.start(list);
        for (std::size_t i = 0; i < brush.crowd(); ++i) brush.paint(list, i, false);
        append_drawn(list, tiles);
    });
    ASSERT_GE(image.painted.size(), tiles.size() + 6);
    EXPECT_TRUE(std::equal(tiles.begin(), tiles.end(), image.painted.begin()));
    const PixelBlock& block = *image.pixels;
    const ImRect quad(ImVec2(static_cast<float>(block.x), static_cast<float>(block.y)),
                      ImVec2(static_cast<float>(block.x + block.width),
                             static_cast<float>(block.y + block.height)));
    for (std::size_t i = tiles.size(); i < tiles.size() + 6; ++i) {
        const ImDrawVert& v = image.painted[i].vertex;
        EXPECT_TRUE(v.pos.x == quad.Min.x || v.pos.x == quad.Max.x) << v.pos.x;
        EXPECT_TRUE(v.pos.y == quad.Min.y || v.pos.y == quad.Max.y) << v.pos.y;
        EXPECT_EQ(v.uv.x, v.pos.x == quad.Min.x ? 0.0f : 1.0f);
        EXPECT_EQ(v.uv.y, v.pos.y == quad.Min.y ? 0.0f : 1.0f);
    }

    // A tile deep in the crowd: its surroundings again, the crowd's quad, then its border.
    const std::size_t tiny = (geometry.crowd + geometry.tiles.size()) / 2;
    const std::size_t before = image.painted.size();
    frame(tiny);
    const std::vector<DrawnVertex> patch(image.painted.begin() + static_cast<long>(before),
                                         image.painted.end());
    const auto is_quad = [&](const DrawnVertex& v) {
        return (v.vertex.uv.x == 0.0f || v.vertex.uv.x == 1.0f) &&
               (v.vertex.pos.x == quad.Min.x || v.vertex.pos.x == quad.Max.x);
    };
    const auto quad_at = std::find_if(patch.begin(), patch.end(), is_quad);
    ASSERT_NE(quad_at, patch.end());
    ImRect near = geometry.rects[tiny];
    near.Expand(3.0f);
    const auto white = std::find_if(quad_at, patch.end(), [&](const DrawnVertex& v) {
        return v.vertex.col == WHITE && near.Contains(v.vertex.pos);
    });
    EXPECT_NE(white, patch.end()) << "no selection border over the crowd";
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

// Frames at a display's pace until the treemap of `f` is laid out; false past a limit.
bool until_laid_out(HeadlessUi& ui, ResultFixture& f) {
    for (int i = 0; i < 2000 && !f.cache.treemap.laid_out(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ui.frame(f.drawer());
    }
    return f.cache.treemap.laid_out();
}

bool tooltip_shown() {
    const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
    return tip != nullptr && tip->Active;
}

// While a large directory is painted the panel says so, and its tiles answer the pointer as
// soon as they are laid out: hovering shows the tooltip, a click selects, a double click on a
// directory enters it, all before the picture is whole.
TEST(TreemapPicture, LargeDirectoryAnswersThePointerWhilePainted) {
    // Wide enough for the treemap to keep its 300 points beside the table's wide Size column.
    HeadlessUi ui({1100.0f, 700.0f});
    as_in_the_window();
    // Frames between fast and slow leave the budget as set: a few tiles a frame.
    ImGui::GetIO().DeltaTime = 1.0f / 40.0f;
    ResultFixture f(halving_sizes(30000), {1});
    FakePanelImage image(false);
    f.image = &image;
    f.selected = 3;
    f.cache.treemap.set_budget({16, 1000.0});
    ASSERT_TRUE(until_laid_out(ui, f));
    const auto& scene = f.cache.treemap;
    ASSERT_FALSE(scene.shown());

    ui.mouse_at(scene.rect(5).GetCenter());
    ui.frame(f.drawer());
    EXPECT_TRUE(tooltip_shown());
    ui.click(scene.rect(0).GetCenter(), f.drawer());
    EXPECT_EQ(f.selected, 0u);
    const auto entered = f.double_click(ui, scene.rect(1).GetCenter());
    EXPECT_EQ(f.selected, 1u);
    ASSERT_TRUE(entered.pending_navigation);
    EXPECT_EQ(entered.pending_navigation->name, "c1");
    ASSERT_FALSE(scene.shown()) << "painted before the pointer was tried";

    ui.mouse_at(ImVec2(-100.0f, -100.0f));
    int frames = 0;
    while (!scene.shown() && frames < 1000) {
        const float before = scene.progress();
        ui.frame(f.drawer());
        ++frames;
        EXPECT_GE(scene.progress(), before);
    }
    ASSERT_TRUE(scene.shown());
    EXPECT_GT(frames, 4);
    EXPECT_EQ(image.restarts, 1);
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
}

// A click while the window is resized, when only tiles of an earlier size exist, waits for the
// layout of the size it was made in and then acts on what lies under the pointer there.
TEST(TreemapPicture, ClickDuringResizeActsOnTheLayoutForTheNewSize) {
    HeadlessUi ui;
    as_in_the_window();
    ImGuiIO& io = ImGui::GetIO();
    const ImVec2 before(1000.0f, 700.0f);
    const ImVec2 after(1100.0f, 760.0f);
    // Where the tiles will lie at the new size, from a fixture shown at that size alone.
    ResultFixture probe(halving_sizes(30000));
    io.DisplaySize = after;
    ASSERT_TRUE(until_laid_out(ui, probe));
    const TreemapGeometry resized =
        lay_out_treemap(as_span(probe.root.children), probe.cache.treemap.area());

    io.DisplaySize = before;
    ResultFixture f(halving_sizes(30000));
    FakePanelImage image(false);
    f.image = &image;
    ASSERT_TRUE(until_laid_out(ui, f));
    // A spot on a large tile now that lies on another large tile after the resize.
    std::optional<ImVec2> spot;
    for (std::size_t t = 0; t < 40 && !spot; ++t) {
        const ImVec2 c = f.cache.treemap.rect(t).GetCenter();
        const auto then = resized.tile_at(c);
        if (then && *then != t && *then < 40) spot = c;
    }
    ASSERT_TRUE(spot);
    const std::size_t wanted = *resized.tile_at(*spot);

    f.selected = 999999;
    ui.mouse_at(*spot);
    io.DisplaySize = ImVec2(1050.0f, 730.0f);
    ui.mouse_down(true);
    ui.frame(f.drawer());
    io.DisplaySize = after;
    ui.mouse_down(false);
    ui.frame(f.drawer());
    ASSERT_FALSE(f.cache.treemap.laid_out());
    EXPECT_EQ(f.selected, 999999u) << "acted on tiles of another size";
    ASSERT_TRUE(until_laid_out(ui, f));
    EXPECT_EQ(f.selected, wanted);
    io.DisplaySize = before;
}

}  // namespace
