/*
 * Runs format_size over a table of byte counts and compares each result with the exact text
 * expected.
 */
#include "base/size_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct SizeCase {
    std::uint64_t bytes;
    const char* text;
};

class FormatSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FormatSize, PrintsTheDocumentedText) {
    EXPECT_EQ(tarvok::format_size(GetParam().bytes), GetParam().text);
}

constexpr std::uint64_t TB = 1024ull * 1024 * 1024 * 1024;

// The unit is picked before rounding: 1048575 is below 1 MB, so it prints as 1024.00 KB. 1152 is
// exactly 1.125 KB and prints as 1.12, a tie going to the even digit.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatSize,
    ::testing::Values(SizeCase{0, "0 B"}, SizeCase{1, "1 B"}, SizeCase{1023, "1023 B"},
                      SizeCase{1024, "1.00 KB"}, SizeCase{1152, "1.12 KB"},
                      SizeCase{1536, "1.50 KB"}, SizeCase{1000000000, "953.67 MB"},
                      SizeCase{1048575, "1024.00 KB"}, SizeCase{1048576, "1.00 MB"},
                      SizeCase{1099511627775ull, "1024.00 GB"}, SizeCase{TB, "1.00 TB"},
                      SizeCase{TB * 1024, "1024.00 TB"}, SizeCase{UINT64_MAX, "16777216.00 TB"}));

}  // namespace
