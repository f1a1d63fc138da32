// Names in any script are drawn with real glyphs: a scanned folder of names in many scripts,
// shown for the first time, leaves every character of every visible name in the font atlas.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/scan_app.hpp"
#include "headless.hpp"
#include "script_samples.hpp"
#include "temp_dir.hpp"
#include "text/char_set.hpp"
#include "text/fonts.hpp"
#include "text/glyph_atlas.hpp"
#include "walk/scan.hpp"

namespace {

using tarvok::gui::CharSet;
using tarvok::gui::FontRole;

std::vector<std::string> fixture_names() {
    std::vector<std::string> names = SCRIPT_SAMPLES;
    names.emplace_back("bad\xFFname");  // an invalid byte: shown as U+FFFD
    return names;
}

const std::vector<std::string> NAMES = fixture_names();

// One file per name, of distinct sizes so that every tile is large enough to carry a label.
bool write_names(const tarvok::testing::TempDir& dir) {
    for (std::size_t i = 0; i < NAMES.size(); ++i) {
        const int fd = ::open((dir / NAMES[i]).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0) return false;
        const bool sized = ::ftruncate(fd, static_cast<off_t>(1000 * (i + 1))) == 0;
        ::close(fd);
        if (!sized) return false;
    }
    return true;
}

// The characters of `text` as the window draws them.
CharSet characters(const std::string& text) {
    CharSet set;
    set.add_text(text);
    return set;
}

TEST(EveryScript, VisibleNamesHaveRealGlyphsAfterTheFirstFrameAndNothingIsRebuiltAgain) {
    tarvok::testing::TempDir folder;
    ASSERT_TRUE(write_names(folder));
    tarvok::ScanProgress progress;
    auto scanned = tarvok::scan_directory(folder.str(), progress);
    ASSERT_TRUE(scanned.has_value());
    ASSERT_EQ(scanned.value().root.children.size(), NAMES.size());

    HeadlessUi ui;
    tarvok::gui::GlyphAtlas glyphs;
    tarvok::gui::ScanApp app(
        folder.str(), [](auto) { return std::optional<std::string>(); }, &glyphs);
    {
        std::lock_guard lock(app.shared_state->mutex);
        app.shared_state->state = tarvok::gui::Finished{scanned.value().root, {}};
    }
    // As the window does: build between frames whenever something new was noted.
    const auto between_frames = [&] {
        if (glyphs.needs_rebuild()) glyphs.rebuild(ImGui::GetIO(), 1.0f);
    };
    between_frames();
    ui.frame([&] { app.update(); });
    between_frames();
    const auto rebuilds = glyphs.rebuild_count();

    const tarvok::FileNode& root = scanned.value().root;
    for (const auto role :
         {FontRole::Body, FontRole::Heading, FontRole::Small, FontRole::Monospace}) {
        ImFont* f = tarvok::gui::font(role);
        for (const tarvok::FileNode& child : root.children) {
            characters(child.name + child.path_text()).for_each([&](char32_t c) {
                if (c == U' ') return;
                const ImFontGlyph* glyph = f->FindGlyphNoFallback(static_cast<ImWchar>(c));
                // Visible: the font drew pixels for it, as an outline font does at any size.
                EXPECT_TRUE(glyph != nullptr && glyph->Visible)
                    << "style " << static_cast<int>(role) << " U+" << std::hex
                    << static_cast<unsigned>(c) << " in " << child.name;
            });
        }
    }
    // The invalid byte stands as U+FFFD, which has a glyph of its own.
    EXPECT_NE(tarvok::gui::font(FontRole::Body)->FindGlyphNoFallback(CharSet::REPLACEMENT),
              nullptr);

    ui.frame([&] { app.update(); });
    EXPECT_FALSE(glyphs.needs_rebuild());
    between_frames();
    EXPECT_EQ(glyphs.rebuild_count(), rebuilds);
}

}  // namespace
