/*
 * Builds a small tree of a folder, a file and symlinks on disk, then checks which folder
 * dropped_folder picks from each list of dropped paths, or that it picks none.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/dropped_folder.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using tarvok::gui::dropped_folder;

TEST(DroppedFolder, AFolderItselfAFileItsFolderOnlyTheFirstItemCounts) {
    tarvok::testing::TempDir dir;
    const fs::path folder = dir.path() / "photos 2024";
    fs::create_directories(folder / "inner");
    std::ofstream(folder / "a.jpg") << "x";
    // Both links lie outside `folder`, so following one would give a different path from the one
    // expected: the link to a folder is kept under its own path, and the link to a file gives the
    // directory holding the link.
    fs::create_directory_symlink(folder / "inner", dir.path() / "link to inner");
    fs::create_symlink(folder / "a.jpg", dir.path() / "link to a.jpg");
    // Never created. Placed first it gives no folder even with a real one after it; placed last it
    // changes nothing.
    const std::string gone = (dir.path() / "gone").string();

    struct Case {
        std::vector<std::string> dropped;
        std::optional<std::string> folder;
    };
    const std::vector<Case> cases = {
        {{folder.string()}, folder.string()},
        {{(folder / "a.jpg").string()}, folder.string()},
        {{(dir.path() / "link to inner").string()}, (dir.path() / "link to inner").string()},
        {{(dir.path() / "link to a.jpg").string()}, dir.path().string()},
        // Several: the first, whatever the others are.
        {{(folder / "inner").string(), folder.string(), gone}, (folder / "inner").string()},
        {{(folder / "a.jpg").string(), (folder / "inner").string()}, folder.string()},
        // Not a path of this machine: nothing changes.
        {{gone, folder.string()}, std::nullopt},
        {{"https://example.org/a"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        // front() on an empty vector is undefined, so the empty drop needs a label of its own.
        SCOPED_TRACE(c.dropped.empty() ? "(nothing)" : c.dropped.front());
        EXPECT_EQ(dropped_folder(c.dropped), c.folder);
    }
}

}  // namespace
