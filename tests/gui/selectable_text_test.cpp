#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "headless.hpp"
#include "text/fonts.hpp"
#include "text/selectable_text.hpp"

namespace {

using tarvok::gui::selectable_wrapped_text;
using tarvok::gui::TextSpan;

// The text alone in a window 200 points wide, in the monospace font, whose characters are all
// as wide: `x` points per character, `line` points per row.
class SelectableText {
public:
    explicit SelectableText(std::string text) : text_(std::move(text)) { draw(); }

    void draw() {
        ui_.frame([&] { layout(); });
    }
    void layout() {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(200, 300));
        ImGui::Begin("w", nullptr, ImGuiWindowFlags_NoDecoration);
        origin_ = ImGui::GetCursorScreenPos();
        ImGui::PushFont(tarvok::gui::font(tarvok::gui::FontRole::Monospace));
        x_ = ImGui::CalcTextSize("M").x;
        line_ = ImGui::GetFontSize();
        ImGui::PushTextWrapPos(0.0f);
        span_ = selectable_wrapped_text("##t", text_);
        ImGui::PopTextWrapPos();
        ImGui::PopFont();
        ImGui::End();
    }

    // The middle of character `column` of row `row`, or its left edge.
    [[nodiscard]] ImVec2 at(int row, float column) const {
        return {origin_.x + x_ * column, origin_.y + line_ * (static_cast<float>(row) + 0.5f)};
    }

    void drag(ImVec2 from, ImVec2 to) {
        ui_.mouse_at(from);
        draw();
        ui_.mouse_down(true);
        draw();
        for (int step = 1; step <= 4; ++step) {
            const float t = static_cast<float>(step) / 4.0f;
            ui_.mouse_at({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
            draw();
        }
        ui_.mouse_down(false);
        draw();
    }
    void double_click(ImVec2 where) {
        ImGui::GetIO().DeltaTime = ImGui::GetIO().MouseDoubleClickTime;
        draw();
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        ui_.double_click(where, [&] { layout(); });
    }
    void replace(std::string text) {
        text_ = std::move(text);
        draw();
    }

    [[nodiscard]] std::string selected() const {
        return text_.substr(span_.begin, span_.end - span_.begin);
    }
    [[nodiscard]] TextSpan span() const { return span_; }

private:
    HeadlessUi ui_;
    std::string text_;
    ImVec2 origin_;
    float x_ = 0.0f;
    float line_ = 0.0f;
    TextSpan span_;
};

TEST(SelectableText, ADragSelectsFromCharacterToCharacterAcrossRows) {
    // Wider than the window: it wraps, at the separators' positions ImGui wraps it at.
    const std::string path = "/home/user/Documents/projects/2024/report-final-version.pdf";
    SelectableText t(path);
    EXPECT_TRUE(t.span().empty());

    // From the left edge of "user" to the middle of the first row's end: "user/..." onwards.
    t.drag(t.at(0, 6.0f), t.at(0, 10.0f));
    EXPECT_EQ(t.selected(), "user");
    // Backwards selects the same.
    t.drag(t.at(0, 10.0f), t.at(0, 6.0f));
    EXPECT_EQ(t.selected(), "user");
    // Down to the next row, and past the end of the text: all from there on.
    t.drag(t.at(0, 1.0f), t.at(5, 0.0f));
    EXPECT_EQ(t.selected(), path.substr(1));
    // A click alone selects nothing.
    t.drag(t.at(0, 3.0f), t.at(0, 3.0f));
    EXPECT_TRUE(t.span().empty());
}

TEST(SelectableText, DoubleClickSelectsAllAndAnotherTextStartsUnselected) {
    SelectableText t("/data/\xE6\xBC\xA2\xE5\xAD\x97/file.txt");
    t.double_click(t.at(0, 2.0f));
    EXPECT_EQ(t.selected(), "/data/\xE6\xBC\xA2\xE5\xAD\x97/file.txt");
    t.replace("/other/path");
    EXPECT_TRUE(t.span().empty());
}

}  // namespace
