/*
 * Compares the project's own row wrapping with ImGui's, and checks that a very long text costs
 * vertices just for the rows in view. The first test draws each text twice into private draw
 * lists, once wrapped by ImGui and once row by row from wrap_rows, and wants identical vertices.
 * The second draws through wrapped_text in a real window and looks at that window's vertex count
 * and the log. Both work inside a headless frame, since fonts and draw lists depend on the
 * context.
 */
#include <gtest/gtest.h>
#include <imgui.h>
#include <toolkit_internals.hpp>

#include <string>
#include <vector>

#include "headless.hpp"
#include "text/fonts.hpp"
#include "text/wrapped_text.hpp"

namespace {

using tarvok::gui::wrap_rows;

// A draw list of its own that accepts everything inside `clip`.
struct Canvas {
    // Resetting empties the list's clip and texture stacks, so it comes before both pushes.
    // AddText expects the font atlas's texture to be current and leaves out glyphs outside the
    // clip rectangle, hence a default far larger than the texts drawn here.
    explicit Canvas(ImVec4 clip = {-1e6f, -1e6f, 1e6f, 1e6f})
        : list(ImGui::GetDrawListSharedData()) {
        list._ResetForNewFrame();
        list.PushClipRect(ImVec2(clip.x, clip.y), ImVec2(clip.z, clip.w));
        list.PushTextureID(ImGui::GetIO().Fonts->TexID);
    }
    std::vector<ImDrawVert> vertices() const {
        return {list.VtxBuffer.begin(), list.VtxBuffer.end()};
    }
    ImDrawList list;
};

bool same(const std::vector<ImDrawVert>& a, const std::vector<ImDrawVert>& b) {
    // Checked first so that one index is valid for both lists. The comparison after it is exact,
    // with no tolerance.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].pos.x != b[i].pos.x || a[i].pos.y != b[i].pos.y || a[i].uv.x != b[i].uv.x ||
            a[i].uv.y != b[i].uv.y || a[i].col != b[i].col) {
            return false;
        }
    }
    return true;
}

TEST(WrappedText, RowsDrawnOneByOnePutEveryGlyphWhereImGuiPutsIt) {
    HeadlessUi ui;
    ImFont* font = tarvok::gui::font(tarvok::gui::FontRole::Monospace);
    const float size = font->FontSize;
    std::string long_path;
    // Contains no blanks, so wrapping has to break in the middle of a word.
    for (int i = 0; i < 300; ++i) long_path += "/d" + std::to_string(i);
    const std::vector<std::string> texts = {
        long_path,
        "words that wrap at blanks   and skip the blanks at the start of a row",
        "line one\nline two is long enough to wrap somewhere in the middle\n\nafter an empty row",
        "carriage\r\nreturns and \xE2\x82\xAC multibyte \xC3\xA9 text \xFF broken",
        "trailing blanks      \n      \n",
        "",
    };
    for (const float width : {1.0f, 37.0f, 120.0f, 260.0f}) {
        for (const std::string& text : texts) {
            ui.frame([&] {
                // AddText is handed the font, but CalcTextSize measures with the current one.
                ImGui::PushFont(font);
                Canvas whole;
                whole.list.AddText(font, size, ImVec2(10, 20), IM_COL32_WHITE, text.data(),
                                   text.data() + text.size(), width);
                Canvas rows;
                float y = 20.0f;
                const auto wrapped = wrap_rows(*font, size, text, width);
                const ImVec2 measured =
                    ImGui::CalcTextSize(text.data(), text.data() + text.size(), false, width);
                const ImVec2 derived = tarvok::gui::wrapped_size(wrapped, size);
                // ImGui's own rounding of wrapped widths may differ by one point.
                EXPECT_NEAR(derived.x, measured.x, 1.0f) << "width " << width << ": " << text;
                // Heights must match exactly, also for the empty text, which ImGui measures as one
                // line high.
                EXPECT_EQ(derived.y, measured.y) << "width " << width << ": " << text;
                for (const auto& row : wrapped) {
                    // A row is a pair of byte offsets into the text. Blanks skipped at a wrap must
                    // lie outside them, or the row's glyphs would start too far right.
                    rows.list.AddText(font, size, ImVec2(10, y), IM_COL32_WHITE,
                                      text.data() + row.begin, text.data() + row.end);
                    y += size;
                }
                EXPECT_TRUE(same(whole.vertices(), rows.vertices()))
                    << "width " << width << ": " << text;
                ImGui::PopFont();
            });
        }
    }
}

TEST(WrappedText, OnlyRowsInViewReachTheDrawList) {
    HeadlessUi ui;
    std::string path;
    // 20000 glyphs, which would take 80000 vertices if all of them were drawn.
    for (int i = 0; i < 10000; ++i) path += "/d";
    int vertices = 0;
    std::string logged;
    ui.frame([&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(300, 400));
        ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::LogToBuffer();
        ImGui::PushTextWrapPos(0.0f);
        tarvok::gui::wrapped_text(path);
        ImGui::PopTextWrapPos();
        // Copied before LogFinish, which empties the buffer.
        logged = ImGui::GetCurrentContext()->LogBuffer.c_str();
        ImGui::LogFinish();
        // Read before End, while the panel is still the current window.
        vertices = ImGui::GetWindowDrawList()->VtxBuffer.Size;
        ImGui::End();
    });
    // 400 points hold about 30 rows of some 40 glyphs, 4 vertices each.
    EXPECT_GT(vertices, 1000);
    // A tenth of the 80000 for the whole text; the lower bound rules out a panel that draws next
    // to nothing.
    EXPECT_LT(vertices, 8000);
    EXPECT_NE(logged.find(path), std::string::npos);  // the whole text, as ImGui logs it
}

}  // namespace
