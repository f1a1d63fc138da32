// Names the window draws shaped: measured as drawn, cut between clusters, and every other name
// measured and cut exactly as before.
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "headless.hpp"
#include "imgui_text.hpp"
#include "shaping/code_points.hpp"
#include "shaping/cut_text.hpp"
#include "survey/directory_survey.hpp"
#include "system/executor.hpp"
#include "text/cell_width.hpp"
#include "text/entry_text.hpp"
#include "text/glyph_atlas.hpp"
#include "text/line_text.hpp"
#include "text/wrapped_text.hpp"
#include "tree/file_node.hpp"
#include "treemap/treemap_paint.hpp"

namespace {

using tarvok::FileNode;
using tarvok::gui::CellWidth;

const std::string HEBREW = "תיקייה חדשה";
const std::string ARABIC = "مستندات المشروع";
// "क्ष" three code points, one cluster: 13 of them and a letter put code point 40 inside one.
const std::string DEVANAGARI = repeat("क्ष", 13) + "त्र";

// A headless window whose atlas was built, at `scale`, for every name the tests draw.
class ShapedNames : public ::testing::TestWithParam<float> {
protected:
    ShapedNames() : ui_({1000.0f, 700.0f}, GetParam()) {
        for (const std::string& name :
             {HEBREW, ARABIC, DEVANAGARI, std::string("Привет мир"), std::string("بيت")}) {
            glyphs_.note(name);
        }
        glyphs_.rebuild(ImGui::GetIO(), GetParam());
    }

    static FileNode entry(const std::string& name) {
        FileNode node;
        node.name = name;
        return node;
    }

    HeadlessUi ui_;
    tarvok::gui::GlyphAtlas glyphs_;
};

TEST_P(ShapedNames, NamesThatShapeGlyphByGlyphMeasureAsTheToolkitMeasuresThem) {
    ui_.frame([&] {
        const CellWidth width;
        for (const std::string name : {"report-final.docx", "Привет мир", "\xC3\xA9t\xC3\xA9",
                                       "\xE6\xBC\xA2\xE5\xAD\x97", "bad \xFF byte"}) {
            EXPECT_EQ(width.name_cell(entry(name)),
                      imgui_width(tarvok::gui::name_cell_text(entry(name))))
                << name;
        }
    });
}

TEST_P(ShapedNames, ShapedNamesMeasureByTheirLayoutNotTheirCharacters) {
    ui_.frame([&] {
        const CellWidth width;
        for (const std::string& name : {HEBREW, ARABIC}) {
            const FileNode node = entry(name);
            const std::string prefix = tarvok::gui::name_cell_prefix(false);
            // The prefix as the toolkit measures it, then the name's shaped advance.
            const float expected = std::floor(
                ImGui::GetFont()
                    ->CalcTextSizeA(ImGui::GetFontSize(), FLT_MAX, 0.0f, prefix.c_str())
                    .x +
                tarvok::gui::line_advance(ImGui::GetFont(), ImGui::GetFontSize(), name) + 0.99999f);
            EXPECT_EQ(width.name_cell(node), expected) << name;
            // Joined Arabic is narrower than its letters one by one.
            if (name == ARABIC) {
                EXPECT_LT(width.name_cell(node), imgui_width(prefix + name));
            }
        }
    });
}

TEST_P(ShapedNames, ASurveyHoldsTheWidestShapedName) {
    ui_.frame([&] {
        FileNode directory = tarvok::make_root("/d");
        for (const std::string& name : {HEBREW, ARABIC, std::string("a")}) {
            tarvok::add_child(directory, name, false, 1);
        }
        tarvok::PartsPool pool(2);
        const auto survey = tarvok::gui::survey_directory(
            directory.children, tarvok::gui::GlyphAdvances::current(), pool);
        const CellWidth width;
        EXPECT_EQ(survey.widest_name,
                  std::max(width.name_cell(entry(HEBREW)), width.name_cell(entry(ARABIC))));
        EXPECT_TRUE(survey.measured_alike(tarvok::gui::GlyphAdvances::current()));
    });
}

TEST_P(ShapedNames, ASurveySplitOverThreadsShapesWithTheFontsItWasGiven) {
    // Enough names for the pass to be split over the pool's threads, which all shape at once.
    constexpr int NAMES = 70000;
    FileNode directory = tarvok::make_root("/d");
    for (int i = 0; i < NAMES; ++i) {
        const std::string& stem = i % 3 == 0 ? HEBREW : i % 3 == 1 ? ARABIC : DEVANAGARI;
        tarvok::add_child(directory, stem.substr(0, stem.size() - 3 * (i % 4)) + std::to_string(i),
                          false, 1);
    }
    ui_.frame([&] {
        const tarvok::gui::GlyphAdvances advances = tarvok::gui::GlyphAdvances::current().owned();
        tarvok::PartsPool pool(4);
        const auto survey = tarvok::gui::survey_beside_frames(directory.children, advances, pool);
        const CellWidth width;
        float widest = 0.0f;
        for (const FileNode& child : directory.children) {
            widest = std::max(widest, width.name_cell(child));
        }
        EXPECT_EQ(survey.widest_name, widest);
    });
}

TEST_P(ShapedNames, ALongNameIsCutBetweenClustersNeverInsideOne) {
    ui_.frame([&] {
        const auto* style = glyphs_.shaping().style(ImGui::GetFont());
        ASSERT_NE(style, nullptr);
        tarvok::gui::LineShaper shaper;
        const std::string shown = tarvok::gui::shown_name(DEVANAGARI, style->chain.get(), shaper);
        // 13 whole conjuncts, 39 code points: the 14th would end past the 40th.
        EXPECT_EQ(shown, repeat("क्ष", 13) + std::string(tarvok::gui::ELLIPSIS));
        // Without shaping, as before, at the 40th code point.
        EXPECT_EQ(tarvok::gui::shown_name(DEVANAGARI, nullptr, shaper),
                  tarvok::gui::display_name(DEVANAGARI));
    });
}

TEST_P(ShapedNames, ALabelIsCutBetweenClustersAndEndsInAnEllipsis) {
    ui_.frame([&] {
        ImFont* font = ImGui::GetFont();
        const float size = ImGui::GetFontSize();
        const auto measure = [&](std::string_view text) {
            return tarvok::gui::line_advance(font, size, text);
        };
        const std::string name = repeat("क्ष", 6);
        const tarvok::gui::ShapedLine* line = tarvok::gui::shaped_line(font, name);
        ASSERT_NE(line, nullptr);
        const auto cuts =
            tarvok::gui::cut_offsets(tarvok::gui::decode_utf8(name), line->layout.clusters);
        for (float room = 10.0f; room < measure(name); room += 3.0f) {
            const std::string label = tarvok::gui::fit_label(name, room, measure, cuts);
            if (label.empty()) continue;
            ASSERT_GE(label.size(), tarvok::gui::ELLIPSIS.size());
            const std::size_t kept = label.size() - tarvok::gui::ELLIPSIS.size();
            EXPECT_EQ(kept % std::string("क्ष").size(), 0u) << room << ": " << label;
            EXPECT_LE(measure(label), room);
        }
    });
}

TEST_P(ShapedNames, AShapedLineWrapsWhereItsShapedWordsReachTheWidth) {
    ui_.frame([&] {
        const ImFont& font = *ImGui::GetFont();
        const float size = ImGui::GetFontSize();
        // Short words whose letters join into forms narrower than their own.
        std::string text = "بيت";
        for (int i = 0; i < 30; ++i) text += " بيت";
        constexpr float WIDTH = 150.0f;
        const auto rows = tarvok::gui::text_rows(font, size, text, WIDTH);
        ASSERT_GE(rows.size(), 3u);
        std::size_t at = 0;
        for (const auto& row : rows) {
            const std::string_view shown =
                std::string_view(text).substr(row.begin, row.end - row.begin);
            // In order, every row a whole number of words: what lies between rows is blanks.
            EXPECT_EQ(text.find_first_not_of(' ', at), row.begin);
            EXPECT_NE(shown.back(), ' ');
            EXPECT_TRUE(row.end == text.size() || text[row.end] == ' ');
            // Each row as drawn, shaped on its own, fits; with the next word it would not.
            EXPECT_LE(tarvok::gui::line_advance(&font, size, shown), WIDTH + 0.5f) << shown;
            const std::size_t next = text.find_first_not_of(' ', row.end);
            if (next != std::string::npos) {
                const std::size_t next_end = std::min(text.find(' ', next), text.size());
                const std::string longer = text.substr(row.begin, next_end - row.begin);
                EXPECT_GT(tarvok::gui::line_advance(&font, size, longer), WIDTH) << longer;
            }
            at = row.end;
        }
        EXPECT_EQ(at, text.size());
    });
}

INSTANTIATE_TEST_SUITE_P(AtScale, ShapedNames, ::testing::Values(1.0f, 2.0f));

}  // namespace
