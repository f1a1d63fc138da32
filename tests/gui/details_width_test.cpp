// The details panel beside the tree panel at the window's default size and larger: no text of
// the details is cut, and the tree panel grows only into width they do not need.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "result_fixture.hpp"
#include "views/details_panel.hpp"
#include "widgets/widget_probe.hpp"

namespace {

using tarvok::gui::DetailLine;
using tarvok::gui::WidgetProbe;

std::string repeated(const std::string& unit, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += unit;
    return out;
}

struct Laid {
    WidgetProbe::Rect panel;
    std::vector<std::pair<std::string, WidgetProbe::Rect>> texts;  // the details' texts
};

// Lays out the fixture until it settles and returns where the details' texts went.
Laid lay_out(HeadlessUi& ui, ResultFixture& f, WidgetProbe& probe) {
    for (int i = 0; i < 4; ++i) {
        probe.rects.clear();
        ui.frame(f.drawer());
    }
    Laid laid{probe.rects.at("details_panel"), {}};
    const std::vector<DetailLine> lines = tarvok::gui::details_lines(f.root, f.selected, f.root, 2);
    for (const DetailLine& line : lines) {
        for (const std::string& text : {line.text, line.value}) {
            if (text.empty() || line.kind == DetailLine::Kind::Path) continue;
            EXPECT_TRUE(probe.rects.contains(text)) << text;
            if (probe.rects.contains(text)) laid.texts.emplace_back(text, probe.rects.at(text));
        }
    }
    return laid;
}

TEST(DetailsWidth, NoTextCutAndTheTreeGrowsOnlyIntoWhatTheDetailsLeave) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
        bool selected = true;
        // Up to 40 characters, as the table shows names whole: the width the details need is
        // reckoned with them.
        bool up_to_40 = true;
    };
    const std::vector<Case> cases = {
        {"four short names", {"a", "docs", "b.txt", "src"}},
        {"a folder like /usr",
         {"bin", "include", "lib", "lib32", "libexec", "local", "sbin", "share", "src",
          "x86_64-linux-gnu"}},
        {"nothing selected", {"a", "docs"}, false},
        {"names of 40 letters",
         {repeated("abcdefghij", 4), repeated("Mixed Case ", 3) + "1234567", "short"}},
        {"names of 40 wide letters", {repeated("W", 40), "x"}},
        {"names of 40 CJK characters", {repeated("\xE6\xBC\xA2", 40), "y"}},
        {"names past the 40 the table shows", {repeated("long name ", 9), "z"}, true, false},
    };
    for (const float width : {1000.0f, 1280.0f}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(int(width)));
            HeadlessUi ui({width, 700.0f});
            WidgetProbe probe;
            probe.regions = true;
            ImGui::GetIO().UserData = &probe;
            ResultFixture f(std::vector<std::uint64_t>(c.names.size(), 100), {1});
            for (std::size_t i = 0; i < c.names.size(); ++i)
                f.root.children.mut()[i].name = c.names[i];
            if (!c.selected) f.selected = c.names.size();
            const Laid laid = lay_out(ui, f, probe);
            const float right = laid.panel.max.x - ImGui::GetStyle().WindowPadding.x;
            const float tree =
                probe.rects.at("tree_panel").max.x - probe.rects.at("tree_panel").min.x;
            // A heading on two rows is taller than any text on one.
            const float one_row = ImGui::GetFontSize() * 1.5f;
            bool wrapped = false;
            for (const auto& [text, r] : laid.texts) {
                // Within the point by which ImGui rounds a text's width up.
                EXPECT_LE(r.max.x, right + 1.0f) << text << " is cut";
                EXPECT_GE(r.min.x, laid.panel.min.x) << text;
                wrapped |= r.max.y - r.min.y > one_row;
            }
            // The tree panel grew past its default only where every text of the details has
            // its one row.
            if (tree > 400.0f && c.up_to_40) {
                EXPECT_FALSE(wrapped) << "the tree panel took " << tree;
            }
            ImGui::GetIO().UserData = nullptr;
        }
    }
}

// The issue's own window: four short names at 1000 x 700 leave both titles whole on one row.
TEST(DetailsWidth, TitlesOnOneRowAtTheDefaultSize) {
    HeadlessUi ui;
    WidgetProbe probe;
    probe.regions = true;
    ImGui::GetIO().UserData = &probe;
    ResultFixture f({400, 300, 200, 100}, {1});
    const Laid laid = lay_out(ui, f, probe);
    for (const char* title : {"Selected Item Details", "Current Directory", "Scan Statistics"}) {
        const WidgetProbe::Rect r = probe.rects.at(title);
        EXPECT_LT(r.max.y - r.min.y, ImGui::GetFontSize() * 2.0f) << title;
        EXPECT_LE(r.max.x, laid.panel.max.x) << title;
    }
    ImGui::GetIO().UserData = nullptr;
}

// A window too short for the details: the panel scrolls, and the wheel brings its last line in.
TEST(DetailsWidth, AShortPanelScrollsToItsLastLine) {
    HeadlessUi ui({1000.0f, 300.0f});
    WidgetProbe probe;
    probe.regions = true;
    ImGui::GetIO().UserData = &probe;
    ResultFixture f({400, 300, 200, 100}, {1});
    lay_out(ui, f, probe);
    const std::string last = "Items: 4";
    const WidgetProbe::Rect panel = probe.rects.at("details_panel");
    ASSERT_GT(probe.rects.at(last).max.y, panel.max.y);
    ui.mouse_at(panel.centre());
    for (int i = 0; i < 20; ++i) {
        ImGui::GetIO().MouseWheel = -1.0f;
        ui.frame(f.drawer());
    }
    ImGui::GetIO().MouseWheel = 0.0f;
    lay_out(ui, f, probe);
    EXPECT_LE(probe.rects.at(last).max.y, probe.rects.at("details_panel").max.y);
    EXPECT_GE(probe.rects.at(last).min.y, probe.rects.at("details_panel").min.y);
    ImGui::GetIO().UserData = nullptr;
}

}  // namespace
