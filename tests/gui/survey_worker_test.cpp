#include "survey/survey_worker.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "headless.hpp"
#include "text/glyph_advances.hpp"

namespace {

using tarvok::FileNode;
using tarvok::gui::DirectorySurvey;
using tarvok::gui::GlyphAdvances;
using tarvok::gui::SurveyWorker;

constexpr auto DEADLINE = std::chrono::seconds(30);

FileNode directory_of(std::size_t files) {
    FileNode root = tarvok::make_root("/d");
    for (std::size_t i = 0; i < files; ++i) {
        std::string name = "file_";
        name += std::to_string(i);
        tarvok::add_child(root, name, false, i);
    }
    return root;
}

// Polls until `done` holds or the deadline passes; returns whether it holds.
template <class Done>
bool eventually(Done&& done) {
    const auto until = std::chrono::steady_clock::now() + DEADLINE;
    while (!done() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// Asked for, a survey is made on the survey thread, found for the font it was made with and
// for no other, and gone after clear().
TEST(SurveyWorker, AskedSurveyIsFoundForItsFontUntilCleared) {
    HeadlessUi ui;
    const FileNode first = directory_of(3000);
    const FileNode second = directory_of(2000);
    const auto pool = std::make_shared<tarvok::PartsPool>(tarvok::gui::SURVEY_PARTS_MOST);
    SurveyWorker surveys(pool);
    ui.frame([&] {
        const GlyphAdvances font = GlyphAdvances::current();
        surveys.ask_ahead(first.children, font.owned());
        surveys.ask(second.children, font.owned());
        ASSERT_TRUE(eventually([&] { return surveys.find(first.children, font) != nullptr; }));
        ASSERT_TRUE(eventually([&] { return surveys.find(second.children, font) != nullptr; }));
        const DirectorySurvey direct = tarvok::gui::survey_directory(first.children, font, *pool);
        EXPECT_EQ(surveys.find(first.children, font)->widest_name, direct.widest_name);
        EXPECT_EQ(surveys.find(first.children, font)->widest_size, direct.widest_size);

        ImGui::SetWindowFontScale(2.0f);
        EXPECT_EQ(surveys.find(first.children, GlyphAdvances::current()), nullptr);
        ImGui::SetWindowFontScale(1.0f);
        surveys.clear();
        EXPECT_EQ(surveys.find(first.children, font), nullptr);
        EXPECT_EQ(surveys.find(second.children, font), nullptr);
    });
}

// A request holds its list: the window may drop the directory at once, and the survey thread
// lets it go once surveyed.
TEST(SurveyWorker, ARequestHoldsItsListUntilSurveyed) {
    HeadlessUi ui;
    SurveyWorker surveys(std::make_shared<tarvok::PartsPool>(tarvok::gui::SURVEY_PARTS_MOST));
    std::optional<FileNode> dropped = directory_of(20000);
    const tarvok::ChildList::Watch watch = dropped->children.watch();
    ui.frame([&] { surveys.ask(dropped->children, GlyphAdvances::current().owned()); });
    dropped.reset();
    EXPECT_TRUE(eventually([&] { return watch.expired(); }));
}

}  // namespace
