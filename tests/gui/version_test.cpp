#include <gtest/gtest.h>

#include <string>

#include "views/style.hpp"

// The label is made from the project version at configure time; the build passes that version
// to this test separately, so a label typed in by hand shows up as soon as the version moves.
TEST(VersionLabel, IsTheProjectVersionMarkedPro) {
    EXPECT_EQ(std::string(tarvok::gui::VERSION_LABEL),
              std::string("v") + TARVOK_PROJECT_VERSION + " [PRO]");
    EXPECT_EQ(std::string(tarvok::gui::VERSION), TARVOK_PROJECT_VERSION);
}
