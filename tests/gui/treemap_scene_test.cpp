#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "fake_panel_image.hpp"
#include "result_fixture.hpp"
#include "text/fonts.hpp"
#include "treemap/treemap_geometry.hpp"
#include "treemap/treemap_scene.hpp"

namespace {

using namespace tarvok::gui;

// A draw list as a window with vertex offsets would start it, clipped to `area`.
void start_list(ImDrawList& dl, const ImRect& area) {
    dl._ResetForNewFrame();
    dl.Flags |= ImDrawListFlags_AllowVtxOffset;
    dl.PushClipRect(area.Min, area.Max);
    dl.PushTextureID(ImGui::GetIO().Fonts->TexID);
}

PaintSetting setting_for(const ImRect& area) {
    ImDrawList probe(ImGui::GetDrawListSharedData());
    start_list(probe, area);
    ImGui::PushFont(font(FontRole::Small));
    const float label_size = ImGui::GetFontSize();
    ImGui::PopFont();
    return {probe._CmdHeader.ClipRect,
            font(FontRole::Small),
            label_size,
            probe._CmdHeader.TextureId,
            ImGui::GetDrawListSharedData()->TexUvWhitePixel,
            probe.Flags,
            ImGui::GetIO().DisplaySize,
            ImVec2(1, 1),
            IM_COL32(15, 16, 22, 255)};
}

// The grid answers "which tiles come within this distance of a region" exactly as checking
// every tile would, for regions anywhere, tiny tiles included.
TEST(TileGrid, NearFindsExactlyTheTilesWithinReach) {
    ResultFixture f(spread_sizes(3000, 500));
    const ImRect area(ImVec2(700, 150), ImVec2(983, 640));
    const TreemapGeometry g = lay_out_treemap(as_span(f.root.children), area);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> x(area.Min.x - 10, area.Max.x + 10);
    std::uniform_real_distribution<float> y(area.Min.y - 10, area.Max.y + 10);
    std::uniform_real_distribution<float> extent(0.0f, 30.0f);
    for (int i = 0; i < 200; ++i) {
        const ImVec2 at(x(rng), y(rng));
        const ImRect region(at, ImVec2(at.x + extent(rng), at.y + extent(rng)));
        const float margin = i % 2 == 0 ? 0.0f : 4.0f;
        std::vector<std::uint32_t> expected;
        for (std::uint32_t t = 0; t < g.rects.size(); ++t) {
            ImRect wide = region;
            wide.Expand(margin);
            const ImRect& r = g.rects[t];
            if (r.Min.x <= wide.Max.x && wide.Min.x <= r.Max.x && r.Min.y <= wide.Max.y &&
                wide.Min.y <= r.Max.y) {
                expected.push_back(t);
            }
        }
        EXPECT_EQ(g.grid.near(region, margin, g.rects), expected) << i;
    }
}

// Frames of a scene at a display's pace until it shows its tiles; false past `limit` frames.
bool show(HeadlessUi& ui, TreemapScene& scene, const ResultFixture& f, const ImRect& area,
          PanelImage* image, int limit = 6000) {
    for (int i = 0; i < limit; ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ui.frame([&] {
            ImDrawList list(ImGui::GetDrawListSharedData());
            start_list(list, area);
            scene.draw(list, f.root.children, area, setting_for(area), 0, image);
        });
        if (scene.shown()) return true;
    }
    return false;
}

// A directory too large for one frame is laid out beside the frames; an area that changes
// meanwhile is laid out again, and what is finally shown is the exact layout of the last area.
TEST(TreemapScene, LargeDirectoriesEndWithTheLayoutOfTheLastArea) {
    HeadlessUi ui;
    std::vector<std::uint64_t> sizes;
    for (std::uint64_t i = 0; i < 30000; ++i) sizes.push_back(1'000'000'000 / (i + 1));
    ResultFixture f(sizes);
    FakePanelImage fake(false);
    for (PanelImage* image : {static_cast<PanelImage*>(nullptr), static_cast<PanelImage*>(&fake)}) {
        SCOPED_TRACE(image != nullptr ? "picture" : "tile by tile");
        TreemapScene scene;
        scene.set_budget({4096, 1000.0});
        ImRect area;
        for (int step = 0; step < 30; ++step) {
            area = ImRect(ImVec2(700, 150), ImVec2(983.0f - static_cast<float>(step), 640));
            ASSERT_FALSE(show(ui, scene, f, area, image, 1)) << "shown while resizing";
        }
        ASSERT_TRUE(show(ui, scene, f, area, image));
        const TreemapGeometry exact = lay_out_treemap(as_span(f.root.children), area);
        ASSERT_EQ(scene.tiles().size(), exact.tiles.size());
        for (std::size_t i = 0; i < exact.rects.size(); i += 997) {
            EXPECT_EQ(scene.rect(i).Min.x, exact.rects[i].Min.x);
            EXPECT_EQ(scene.rect(i).Max.y, exact.rects[i].Max.y);
        }
        EXPECT_FLOAT_EQ(scene.progress(), 1.0f);
    }
}

}  // namespace
