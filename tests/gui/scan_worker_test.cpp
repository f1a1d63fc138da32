#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "app/scan_worker.hpp"
#include "headless.hpp"
#include "survey/directory_survey.hpp"
#include "temp_dir.hpp"
#include "text/glyph_advances.hpp"

namespace {

using namespace tarvok;
using namespace tarvok::gui;
namespace fs = std::filesystem;

// A folder named `name` in `base`, holding one 5-byte file.
fs::path small_folder(const tarvok::testing::TempDir& base, const char* name) {
    const fs::path dir = base.path() / name;
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so all 5 bytes are written before a
    // scan reads the folder.
    std::ofstream(dir / "f.txt") << "12345";
    return dir;
}

// A job on `dir` whose shared state holds Scanning, as the start request leaves it.
ScanJob scanning_job(const fs::path& dir) {
    ScanJob job{dir.string(), std::make_shared<ScanProgress>(),
                std::make_shared<std::atomic<bool>>(false), std::make_shared<SharedScanState>()};
    job.shared_state->state = Scanning{job.progress, job.finished_flag};
    return job;
}

TEST(ScanWorker, HandsOverTheResultAndLetsGoOfItsHandles) {
    const tarvok::testing::TempDir base;
    const fs::path dir = small_folder(base, "handover");
    ScanJob job = scanning_job(dir);
    const auto progress = job.progress;
    const auto flag = job.finished_flag;
    const auto shared = job.shared_state;
    run_scan_job(std::move(job));

    // No lock is needed: run_scan_job has returned on this same thread.
    const auto* finished = std::get_if<Finished>(&shared->state);
    ASSERT_NE(finished, nullptr);
    EXPECT_EQ(finished->root.name, "handover");
    EXPECT_EQ(finished->root.size, 5u);
    // The replaced Scanning value and the worker's own handles are gone.
    EXPECT_EQ(progress.use_count(), 1);
    EXPECT_EQ(flag.use_count(), 1);
    EXPECT_EQ(shared.use_count(), 1);
}

// The window waits while a scan stands still; the result must wake it, once it is there to
// be drawn.
TEST(ScanWorker, RingsTheWindowOnceTheOutcomeIsStored) {
    struct StateAtRing final : Wake {
        std::shared_ptr<SharedScanState> shared;
        std::vector<bool> finished;
        void ring() override {
            std::lock_guard lock(shared->mutex);
            finished.push_back(std::holds_alternative<Finished>(shared->state));
        }
    };
    const tarvok::testing::TempDir base;
    ScanJob job = scanning_job(small_folder(base, "rung"));
    auto wake = std::make_shared<StateAtRing>();
    wake->shared = job.shared_state;
    job.wake = wake;
    run_scan_job(std::move(job));
    EXPECT_EQ(wake->finished, std::vector<bool>{true});
}

TEST(ScanWorker, RunsDetachedAndFinishesOnItsOwn) {
    const tarvok::testing::TempDir base;
    const fs::path dir = small_folder(base, "detached");
    ScanJob job = scanning_job(dir);
    const auto shared = job.shared_state;
    ASSERT_FALSE(start_scan_worker(std::move(job)));
    // Waits for up to 3000 sleeps of 10 ms, about 30 seconds, before giving up.
    for (int i = 0; i < 3000; ++i) {
        {
            // The inner block frees the mutex before the sleep, so the worker can store its
            // result.
            std::lock_guard lock(shared->mutex);
            if (std::holds_alternative<Finished>(shared->state)) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard lock(shared->mutex);
    EXPECT_TRUE(std::holds_alternative<Finished>(shared->state));
}

// The worker surveys a large root with the window's font, so that the window can show it on the
// first frame that finds it; a small root, or a job without a font, is left to the window.
TEST(ScanWorker, SurveysALargeRootWithTheWindowsFont) {
    HeadlessUi ui;
    const auto root_of = [](std::size_t files) {
        FileNode root = make_root("/r");
        for (std::size_t i = 0; i < files; ++i) {
            std::string name = "file_";
            name += std::to_string(i);
            add_child(root, name, false, i);
        }
        return root;
    };
    const auto pool = std::make_shared<tarvok::PartsPool>(tarvok::gui::SURVEY_PARTS_MOST);
    ui.frame([&] {
        const GlyphAdvances font = GlyphAdvances::current();
        const RootSurveyor surveyor{font.owned(), pool};
        const Finished large = finished_scan(root_of(SURVEYED_APART_FROM), {}, surveyor);
        ASSERT_NE(large.root_survey, nullptr);
        const DirectorySurvey direct = survey_directory(large.root.children, font, *pool);
        EXPECT_EQ(large.root_survey->widest_name, direct.widest_name);
        EXPECT_EQ(large.root_survey->widest_size, direct.widest_size);
        EXPECT_TRUE(large.root_survey->measured_alike(font));
        EXPECT_EQ(finished_scan(root_of(SURVEYED_APART_FROM - 1), {}, surveyor).root_survey,
                  nullptr);
        EXPECT_EQ(finished_scan(root_of(SURVEYED_APART_FROM), {}, std::nullopt).root_survey,
                  nullptr);
    });
}

}  // namespace
