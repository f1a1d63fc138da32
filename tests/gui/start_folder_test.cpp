/*
 * Checks how the start folder is chosen from the program's arguments, using one table of argument
 * lists and expected paths.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/start_folder.hpp"

namespace {

using tarvok::gui::start_folder;

TEST(StartFolder, FirstArgumentAsGivenElseTheWorkingDirectory) {
    struct Case {
        // The first entry is the program's name, so the folder is the second, and further ones are
        // ignored.
        std::vector<const char*> args;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{"tarvok-scan", "some/where else"}, "some/where else"},
        {{"tarvok-scan", "./no-such-thing/.."}, "./no-such-thing/.."},  // unchecked, unchanged
        {{"tarvok-scan", "first", "second"}, "first"},
        {{"tarvok-scan", "bad\xC3"}, "bad\xC3"},  // bytes: the path field shows its text
        {{"tarvok-scan"}, std::filesystem::current_path().string()},
    };
    for (const Case& c : cases) EXPECT_EQ(start_folder(c.args), c.expected);
}

}  // namespace
