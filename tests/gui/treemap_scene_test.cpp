#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "result_fixture.hpp"
#include "text/fonts.hpp"
#include "treemap/treemap_scene.hpp"

namespace {

// One drawn vertex as the renderer sees it: what it looks like and where it may show.
struct Drawn {
    ImDrawVert vertex;
    ImVec4 clip;
    bool operator==(const Drawn& o) const {
        return std::memcmp(&vertex, &o.vertex, sizeof vertex) == 0 &&
               std::memcmp(&clip, &o.clip, sizeof clip) == 0;
    }
};

std::vector<Drawn> resolve(const ImDrawList& list, int* offset_commands) {
    std::vector<Drawn> out;
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
        *offset_commands += cmd.VtxOffset > 0 ? 1 : 0;
        for (unsigned i = 0; i < cmd.ElemCount; ++i) {
            const ImDrawIdx idx = list.IdxBuffer[static_cast<int>(cmd.IdxOffset + i)];
            out.push_back({list.VtxBuffer[static_cast<int>(cmd.VtxOffset + idx)], cmd.ClipRect});
        }
    }
    return out;
}

std::vector<std::uint64_t> spread_sizes(std::size_t n) {
    std::vector<std::uint64_t> sizes;
    std::uint64_t s = 1ull << 40;
    for (std::size_t i = 0; i < n; ++i) {
        sizes.push_back(s);
        s = s - s / 500 - 1;
    }
    return sizes;
}

// A draw list as a window would start it, clipped to `area`: with vertex offsets when the
// renderer has them (OpenGL 3.2 and later), without when it has not.
void start_list(ImDrawList& dl, const ImRect& area, bool vertex_offsets = true) {
    dl._ResetForNewFrame();
    if (vertex_offsets) dl.Flags |= ImDrawListFlags_AllowVtxOffset;
    dl.PushClipRect(area.Min, area.Max);
    dl.PushTextureID(ImGui::GetIO().Fonts->TexID);
}

tarvok::gui::SceneSetting setting_for(const ImRect& area) {
    ImDrawList probe(ImGui::GetDrawListSharedData());
    start_list(probe, area);
    ImGui::PushFont(tarvok::gui::font(tarvok::gui::FontRole::Small));
    const float label_size = ImGui::GetFontSize();
    ImGui::PopFont();
    return {area,
            probe._CmdHeader.ClipRect,
            tarvok::gui::font(tarvok::gui::FontRole::Small),
            label_size,
            probe._CmdHeader.TextureId,
            probe.Flags,
            ImGui::GetDrawListSharedData()->TexUvWhitePixel};
}

std::vector<Drawn> drawn(const tarvok::gui::TreemapScene& scene, const tarvok::ChildList& children,
                         const ImRect& area, std::size_t selected) {
    ImDrawList list(ImGui::GetDrawListSharedData());
    start_list(list, area);
    scene.draw(list, children, selected);
    int runs = 0;
    return resolve(list, &runs);
}

// Far more vertices than 16-bit indices reach, and a renderer with vertex offsets or without:
// every tile is drawn, exactly as painting each tile in turn would draw it.
TEST(TreemapScene, RecordedTilesDrawExactlyWhatPaintingEachTileDraws) {
    HeadlessUi ui;
    ResultFixture f(spread_sizes(7000), {1, 2, 50, 3000});
    ui.frame([&] {
        const ImRect area(ImVec2(20, 30), ImVec2(520, 680));
        const auto& children = f.root.children;
        for (const bool vertex_offsets : {true, false}) {
            ImDrawList probe(ImGui::GetDrawListSharedData());
            start_list(probe, area, vertex_offsets);
            tarvok::gui::SceneSetting setting = setting_for(area);
            setting.flags = probe.Flags;
            const tarvok::gui::TreemapScene scene(children, setting);
            ASSERT_EQ(scene.tiles().size(), 7000u);
            for (const std::size_t selected :
                 {std::size_t{0}, std::size_t{4321}, std::size_t{6999}, std::size_t{99999}}) {
                SCOPED_TRACE(testing::Message()
                             << "offsets " << vertex_offsets << " selected " << selected);
                ImDrawList drawn(ImGui::GetDrawListSharedData());
                start_list(drawn, area, vertex_offsets);
                scene.draw(drawn, children, selected);

                ImDrawList painted(ImGui::GetDrawListSharedData());
                start_list(painted, area, vertex_offsets);
                const tarvok::gui::TilePainter painter{&painted, setting.label_font,
                                                       setting.label_font_size, area};
                for (std::size_t i = 0; i < scene.tiles().size(); ++i) {
                    const auto& t = scene.tiles()[i];
                    tarvok::gui::paint_tile(
                        painter, scene.rect(i),
                        tarvok::gui::tile_fill_color(t.is_dir, t.child_index, t.share),
                        i == selected, children[i].name);
                }
                int drawn_runs = 0;
                int painted_runs = 0;
                const auto a = resolve(drawn, &drawn_runs);
                const auto b = resolve(painted, &painted_runs);
                EXPECT_GT(static_cast<std::size_t>(drawn.VtxBuffer.Size), 65536u);
                ASSERT_EQ(a.size(), b.size());
                EXPECT_TRUE(a == b);
                // Without offsets, everything is drawn from one vertex base.
                if (!vertex_offsets) {
                    EXPECT_EQ(drawn_runs, 0);
                }
            }
        }
    });
}

// A scene rebuilt in place keeps its old recording buffers: whatever it held before, larger or
// smaller, it must show, hit and draw exactly what a scene built afresh does.
TEST(TreemapScene, RebuiltSceneMatchesAFreshOne) {
    HeadlessUi ui;
    ResultFixture large(spread_sizes(9000), {0, 7});
    ResultFixture small(spread_sizes(600), {2});
    ui.frame([&] {
        const ImRect wide(ImVec2(20, 30), ImVec2(620, 680));
        const ImRect narrow(ImVec2(10, 10), ImVec2(300, 200));
        tarvok::gui::TreemapScene reused(large.root.children, setting_for(wide));
        const struct {
            const ResultFixture* fixture;
            ImRect area;
        } steps[] = {{&small, narrow}, {&large, narrow}, {&large, wide}, {&small, wide}};
        for (const auto& step : steps) {
            const auto& children = step.fixture->root.children;
            const tarvok::gui::SceneSetting setting = setting_for(step.area);
            reused.rebuild(children, setting);
            const tarvok::gui::TreemapScene fresh(children, setting);
            EXPECT_TRUE(reused.shows(children, setting));
            ASSERT_EQ(reused.tiles().size(), fresh.tiles().size());
            EXPECT_EQ(reused.total(), fresh.total());
            for (std::size_t i = 0; i < fresh.tiles().size(); i += 97) {
                const ImVec2 centre = fresh.rect(i).GetCenter();
                EXPECT_EQ(reused.tile_at(centre), fresh.tile_at(centre)) << i;
            }
            for (const std::size_t selected : {std::size_t{0}, std::size_t{5}}) {
                EXPECT_TRUE(drawn(reused, children, step.area, selected) ==
                            drawn(fresh, children, step.area, selected));
            }
        }
    });
}

}  // namespace
