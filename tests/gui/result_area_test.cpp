#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "drawn.hpp"
#include "fake_panel_image.hpp"
#include "promised.hpp"
#include "result_fixture.hpp"
#include "text/text_style.hpp"
#include "treemap/treemap_view.hpp"
#include "views/location_bar.hpp"
#include "views/side_panel.hpp"
#include "widgets/widget_probe.hpp"

namespace {

using tarvok::gui::DETAILS_MIN_WIDTH;
using tarvok::gui::PANEL_EDGE_WIDTH;
using tarvok::gui::ResultCache;
using tarvok::gui::WidgetProbe;

TEST(TreeView, ClickSelectsAndDoubleClickEntersOnlyDirectories) {
    HeadlessUi ui;
    ResultFixture f({900, 800, 700, 600, 500}, {3});
    ui.frame(f.drawer());
    ASSERT_EQ(f.selected, 0u);

    ui.click(name_cell_centre(2), f.drawer());
    EXPECT_EQ(f.selected, 2u);
    EXPECT_FALSE(f.requests.pending_navigation);

    // A file: selected, nothing to enter.
    const auto on_file = f.double_click(ui, name_cell_centre(4));
    EXPECT_EQ(f.selected, 4u);
    EXPECT_FALSE(on_file.pending_navigation);

    // A directory: selected and a copy of it is asked for.
    const auto on_dir = f.double_click(ui, name_cell_centre(3));
    EXPECT_EQ(f.selected, 3u);
    ASSERT_TRUE(on_dir.pending_navigation);
    EXPECT_EQ(on_dir.pending_navigation->name, "c3");
    EXPECT_TRUE(on_dir.pending_navigation->is_dir);
    EXPECT_EQ(on_dir.pending_navigation->children.size(), 1u);
}

TEST(TreeView, NamesAreNeverReadAsFormatsOrIds) {
    HeadlessUi ui;
    ResultFixture f({30, 20, 10});
    // Two names that would collide, or print garbage, if used as labels.
    f.root.children.mut()[0].name = "50%d##x";
    f.root.children.mut()[1].name = "50%d##y";
    ui.frame(f.drawer());
    ui.click(name_cell_centre(1), f.drawer());
    EXPECT_EQ(f.selected, 1u);
    ui.click(name_cell_centre(0), f.drawer());
    EXPECT_EQ(f.selected, 0u);
}

TEST(TreeView, NameColumnNeverNarrowerThanItsMinimum) {
    HeadlessUi ui;
    ResultFixture f({3, 2, 1});
    ui.frame(f.drawer());
    ImGuiTable* table = ImGui::GetCurrentContext()->Tables.TryGetMapData(0);
    table->Columns[0].WidthRequest = 20.0f;  // as a drag past the limit leaves it
    ui.frame(f.drawer());
    ui.frame(f.drawer());
    table = ImGui::GetCurrentContext()->Tables.TryGetMapData(0);
    EXPECT_GE(table->Columns[0].WidthGiven, 100.0f);

    // A name wider than the limit holds the column at its own width.
    f.root.children.mut()[0].name = std::string(60, 'W');
    f.cache = ResultCache{};
    ui.frame(f.drawer());
    table = ImGui::GetCurrentContext()->Tables.TryGetMapData(0);
    table->Columns[0].WidthRequest = 20.0f;
    ui.frame(f.drawer());
    table = ImGui::GetCurrentContext()->Tables.TryGetMapData(0);
    EXPECT_GE(table->Columns[0].WidthGiven, ImGui::CalcTextSize(std::string(40, 'W').c_str()).x);
}

// Kept as a picture or drawn tile by tile, the tiles answer the pointer alike.
TEST(Treemap, ClickSelectsAndDoubleClickEntersOnlyDirectories) {
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "picture" : "direct");
        HeadlessUi ui;
        if (kept) as_in_the_window();
        FakePanelImage image;
        ResultFixture f({400, 300, 200, 100}, {1});
        if (kept) f.image = &image;
        ui.frame(f.drawer());
        const auto& scene = f.cache.treemap;
        ASSERT_EQ(scene.tiles().size(), 4u);

        ui.click(centre_of(scene.rect(2)), f.drawer());
        EXPECT_EQ(f.selected, 2u);

        const auto on_file = f.double_click(ui, centre_of(f.cache.treemap.rect(3)));
        EXPECT_EQ(f.selected, 3u);
        EXPECT_FALSE(on_file.pending_navigation);

        const auto on_dir = f.double_click(ui, centre_of(f.cache.treemap.rect(1)));
        EXPECT_EQ(f.selected, 1u);
        ASSERT_TRUE(on_dir.pending_navigation);
        EXPECT_EQ(on_dir.pending_navigation->name, "c1");
        EXPECT_EQ(image.restarts, kept ? 1 : 0);
    }
}

TEST(Treemap, GapBetweenTilesHitsNothing) {
    HeadlessUi ui;
    ResultFixture f({400, 300});
    f.selected = 1;
    ui.frame(f.drawer());
    const ImRect first = f.cache.treemap.rect(0);
    // Between the two tiles lies a 1-point gap.
    ui.click(ImVec2(first.Max.x + 0.5f, first.GetCenter().y), f.drawer());
    EXPECT_EQ(f.selected, 1u);
}

TEST(Treemap, EmptyAndSizelessDirectoriesOfferNoTiles) {
    HeadlessUi ui;
    ResultFixture empty({});
    ui.frame(empty.drawer());
    EXPECT_TRUE(empty.cache.treemap.tiles().empty());

    ResultFixture zero({0, 0, 0});
    zero.selected = 2;
    ui.frame(zero.drawer());
    EXPECT_TRUE(zero.cache.treemap.tiles().empty());
    // The unavailable message covers the area; a click there selects nothing.
    ui.click(ImVec2(900.0f, 400.0f), zero.drawer());
    EXPECT_EQ(zero.selected, 2u);
}

// The unavailable message is wider than the default treemap panel: it wraps inside the area,
// each row centred, instead of losing its ends to the panel's edges.
TEST(Treemap, MessageWiderThanTheAreaWrapsCentred) {
    HeadlessUi ui;
    ResultFixture zero({0, 0, 0});
    ui.frame(zero.drawer());
    const ImRect area = zero.cache.treemap.area();
    ASSERT_LT(ImGui::CalcTextSize(tarvok::gui::UNAVAILABLE_TEXT).x, 2.0f * area.GetWidth());
    ASSERT_GT(ImGui::CalcTextSize(tarvok::gui::UNAVAILABLE_TEXT).x, area.GetWidth());
    // The message's glyphs: four vertices each, in its colour alone.
    std::vector<ImRect> glyphs;
    const ImDrawData& data = *ImGui::GetDrawData();
    for (int l = 0; l < data.CmdListsCount; ++l) {
        const auto& vertices = data.CmdLists[l]->VtxBuffer;
        for (int i = 0; i + 3 < vertices.Size; i += 4) {
            if (vertices[i].col != tarvok::gui::MESSAGE_TEXT_COLOR) continue;
            ImRect glyph(vertices[i].pos, vertices[i].pos);
            for (int k = 1; k < 4; ++k) glyph.Add(vertices[i + k].pos);
            glyphs.push_back(glyph);
        }
    }
    ASSERT_FALSE(glyphs.empty());
    // Rows one font size apart, counted from the highest glyph.
    const float size = ImGui::GetFontSize();
    float top = FLT_MAX;
    for (const ImRect& g : glyphs) top = std::min(top, g.Min.y);
    std::map<int, ImRect> rows;
    for (const ImRect& g : glyphs) {
        const int row = static_cast<int>((g.Min.y - top + 1.0f) / size);
        auto [at, fresh] = rows.try_emplace(row, g);
        if (!fresh) at->second.Add(g);
    }
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& [row, r] : rows) {
        SCOPED_TRACE(row);
        EXPECT_GE(r.Min.x, area.Min.x);
        EXPECT_LE(r.Max.x, area.Max.x);
        // Ink is centred as the text's advance is, to within a glyph's side bearing.
        EXPECT_NEAR(r.GetCenter().x, area.GetCenter().x, 2.0f);
    }
    const float middle = (rows.begin()->second.Min.y + rows.rbegin()->second.Max.y) * 0.5f;
    EXPECT_NEAR(middle, area.GetCenter().y, size * 0.5f);
}

TEST(Treemap, LayoutFollowsTheDirectoryShown) {
    HeadlessUi ui;
    ResultFixture f({400, 300});
    ui.frame(f.drawer());
    ASSERT_EQ(f.cache.treemap.tiles().size(), 2u);
    // A different directory (even one reusing freed memory) is laid out afresh.
    ResultFixture g({1, 1, 1});
    std::swap(f.root, g.root);
    ui.frame(f.drawer());
    EXPECT_EQ(f.cache.treemap.tiles().size(), 3u);
}

TEST(Treemap, HoverShowsTheTooltipBesideThePointer) {
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "picture" : "direct");
        HeadlessUi ui;
        if (kept) as_in_the_window();
        FakePanelImage image;
        ResultFixture f({400, 300});
        if (kept) f.image = &image;
        ui.frame(f.drawer());
        const auto tooltip = [] {
            ImGuiWindow* w = ImGui::FindWindowByName("##Tooltip_00");
            return w != nullptr && w->Active ? w : nullptr;
        };
        // The treemap sits right of the display's middle: the box opens to the pointer's left.
        const ImVec2 inside = f.cache.treemap.rect(1).GetCenter();
        ui.mouse_at(inside);
        ui.frame(f.drawer());
        ui.frame(f.drawer());
        ImGuiWindow* box = tooltip();
        ASSERT_NE(box, nullptr);
        EXPECT_NEAR(box->Pos.x + box->Size.x, inside.x - 16.0f, 1.0f);  // windows snap to pixels
        const bool below = inside.y > ImGui::GetIO().DisplaySize.y * 0.5f;
        EXPECT_NEAR(below ? box->Pos.y + box->Size.y : box->Pos.y,
                    below ? inside.y - 16.0f : inside.y + 16.0f, 1.0f);

        const ImRect first = f.cache.treemap.rect(0);
        ui.mouse_at(ImVec2(first.Max.x + 0.5f, first.GetCenter().y));
        ui.frame(f.drawer());
        EXPECT_EQ(tooltip(), nullptr);
    }
}

// Rows 0, 2, 4... are striped in the panel colour lightened by 5; rows 1, 3... are not.
TEST(TreeView, EvenRowsAreStriped) {
    HeadlessUi ui;
    WidgetProbe probe;
    probe.regions = true;
    ImGui::GetIO().UserData = &probe;
    ResultFixture f({500, 400, 300, 200, 100});
    ui.frame(f.drawer());
    ui.frame(f.drawer());
    const auto stripes = drawn::points_in(promised::EVEN_ROW);
    ASSERT_FALSE(stripes.empty());
    const auto row_of = [&](const ImVec2& p) {
        for (int row = 0; row < 5; ++row) {
            const auto& r = probe.rects.at("row " + std::to_string(row));
            if (p.y > r.min.y && p.y < r.max.y) return row;
        }
        return -1;
    };
    std::set<int> striped;
    // A stripe's corners lie on its row's edges; its middle tells the row.
    for (std::size_t i = 0; i + 3 < stripes.size(); i += 4) {
        const ImVec2 middle((stripes[i].x + stripes[i + 2].x) / 2,
                            (stripes[i].y + stripes[i + 2].y) / 2);
        striped.insert(row_of(middle));
    }
    EXPECT_EQ(striped, (std::set<int>{0, 2, 4}));
    ImGui::GetIO().UserData = nullptr;
}

// The side panels share the width with the details between them: however far the treemap's
// edge is dragged, the details keep their minimum and nothing reaches past the window.
TEST(ResultArea, PanelsStayInsideTheWindowWhateverTheDrag) {
    for (const ImVec2 display : {ImVec2(1000, 700), ImVec2(640, 480), ImVec2(400, 300)}) {
        SCOPED_TRACE(display.x);
        HeadlessUi ui(display);
        WidgetProbe probe;
        probe.regions = true;
        ImGui::GetIO().UserData = &probe;
        ResultFixture f({500, 400, 300});
        ui.frame(f.drawer());
        ui.frame(f.drawer());
        const auto panel = [&](const char* id) { return probe.rects.at(id); };
        // Press on the edge left of the treemap and drag it far to the left, then right.
        for (const float step : {-60.0f, 60.0f}) {
            const float edge_x = panel("stats_panel").min.x - PANEL_EDGE_WIDTH / 2;
            const float y = panel("stats_panel").min.y + 100.0f;
            ui.mouse_at({edge_x, y});
            ui.frame(f.drawer());
            ui.mouse_down(true);
            ui.frame(f.drawer());
            for (int i = 1; i <= 30; ++i) {
                ui.mouse_at({edge_x + step * static_cast<float>(i), y});
                ui.frame(f.drawer());
            }
            ui.mouse_down(false);
            ui.frame(f.drawer());
            ui.frame(f.drawer());
            EXPECT_LE(panel("stats_panel").max.x, display.x);
            EXPECT_GE(panel("stats_panel").min.x, panel("details_panel").max.x);
            EXPECT_GE(panel("details_panel").min.x, panel("tree_panel").max.x);
            const float details = panel("details_panel").max.x - panel("details_panel").min.x;
            const float treemap = panel("stats_panel").max.x - panel("stats_panel").min.x;
            if (display.x >= 640) {
                EXPECT_GE(details, DETAILS_MIN_WIDTH);
                if (step > 0) {
                    EXPECT_EQ(treemap, 96.0f);  // its own minimum
                }
            }
        }
        ImGui::GetIO().UserData = nullptr;
    }
}

// Near the window's edge the tile tooltip keeps its side of the pointer but stays in sight.
TEST(Treemap, TooltipStaysInsideTheWindow) {
    HeadlessUi ui(ImVec2(640, 360));
    WidgetProbe probe;
    probe.regions = true;
    ImGui::GetIO().UserData = &probe;
    ResultFixture f({400, 300, 200});
    f.root.children.mut()[0].name = std::string(200, 'w');  // a wide box, wrapped at 300 points
    ui.frame(f.drawer());
    const ImRect area(probe.rects.at("treemap_area").min, probe.rects.at("treemap_area").max);
    for (const ImVec2 pointer :
         {ImVec2(area.Max.x - 2, area.Min.y + 2), ImVec2(area.Max.x - 2, area.Max.y - 2),
          ImVec2(area.Min.x + 2, area.Min.y + 2)}) {
        ui.mouse_at(pointer);
        ui.frame(f.drawer());
        ui.frame(f.drawer());
        ASSERT_TRUE(probe.rects.contains("tooltip"));
        const auto& box = probe.rects.at("tooltip");
        EXPECT_GE(box.min.x, 0.0f);
        EXPECT_GE(box.min.y, 0.0f);
        EXPECT_LE(box.max.x, 640.0f);
        EXPECT_LE(box.max.y, 360.0f);
        // Still beside the pointer, never under it.
        EXPECT_FALSE(box.min.x <= pointer.x && pointer.x <= box.max.x && box.min.y <= pointer.y &&
                     pointer.y <= box.max.y);
    }
    ImGui::GetIO().UserData = nullptr;
}

// Go Up is a button like every other: its text brightens while the pointer is on it.
TEST(LocationBar, GoUpLooksLikeEveryButton) {
    HeadlessUi ui;
    WidgetProbe probe;
    ImGui::GetIO().UserData = &probe;
    tarvok::gui::KeyboardFocus focus;
    const auto draw = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(600, 100));
        ImGui::Begin("bar", nullptr, ImGuiWindowFlags_NoDecoration);
        tarvok::gui::draw_location_bar("root / sub", true, focus);
        ImGui::End();
    };
    ui.mouse_at({-100, -100});
    ui.frame(draw);
    ui.frame(draw);
    const std::string label = tarvok::gui::go_up_label();
    ASSERT_TRUE(probe.rects.contains(label));
    const auto button = probe.rects.at(label);
    EXPECT_GT(drawn::count_in(promised::BUTTON_TEXT, button), 0);
    EXPECT_EQ(drawn::count_in(promised::BUTTON_TEXT_HOVERED, button), 0);
    ui.mouse_at(button.centre());
    ui.frame(draw);
    ui.frame(draw);
    EXPECT_GT(drawn::count_in(promised::BUTTON_TEXT_HOVERED, button), 0);
    EXPECT_EQ(drawn::count_in(promised::BUTTON_TEXT, button), 0);
    ImGui::GetIO().UserData = nullptr;
}

TEST(LocationBar, GoUpOnlyWhenThereIsAParent) {
    HeadlessUi ui;
    bool clicked = false;
    ImRect button;
    bool can_go_up = true;
    tarvok::gui::KeyboardFocus focus;
    const auto draw = [&] {
        ImGui::Begin("bar");
        clicked |= tarvok::gui::draw_location_bar("root / sub", can_go_up, focus);
        button = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        ImGui::End();
    };
    ui.frame(draw);
    ui.click(button.GetCenter(), draw);
    EXPECT_TRUE(clicked);

    can_go_up = false;
    clicked = false;
    ui.frame(draw);
    ui.click(button.GetCenter(), draw);
    EXPECT_FALSE(clicked);
}

}  // namespace

TEST(LocationBar, ALongLocationGivesUpItsBeginningToKeepGoUpInView) {
    HeadlessUi ui;
    std::string location = "root";
    for (int i = 0; i < 2000; ++i) location += " / d\xC3\xA9" + std::to_string(i);
    ImRect button;
    std::string shown;
    tarvok::gui::KeyboardFocus focus;
    const auto draw = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(600, 100));
        ImGui::Begin("bar", nullptr, ImGuiWindowFlags_NoDecoration);
        tarvok::gui::draw_location_bar(location, true, focus);
        button = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        ImGui::End();
    };
    ui.frame(draw);
    EXPECT_LE(button.Max.x, 600.0f);

    ImGui::NewFrame();
    const ImFont& font = *ImGui::GetFont();
    const float size = ImGui::GetFontSize();
    for (const float room : {50.0f, 333.0f, 480.0f}) {
        shown = tarvok::gui::fit_location(location, font, size, room);
        ASSERT_EQ(shown.rfind("\xE2\x80\xA6", 0), 0u);  // an ellipsis, then the location's end
        const std::string tail = shown.substr(3);
        EXPECT_EQ(location.substr(location.size() - tail.size()), tail);
        EXPECT_LE(ImGui::CalcTextSize(shown.c_str()).x, room + 1.0f);
        const std::string one_more =
            location.substr(location.size() - tail.size() - 2);  // 'é' is two bytes, others one
        EXPECT_GT(ImGui::CalcTextSize(("\xE2\x80\xA6" + one_more).c_str()).x, room - 1.0f);
    }
    EXPECT_EQ(tarvok::gui::fit_location("root / sub", font, size, 480.0f), "root / sub");
    ImGui::EndFrame();
}
