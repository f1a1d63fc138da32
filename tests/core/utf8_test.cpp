#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/utf8.hpp"

namespace {

struct Insert {
    std::string_view bytes;
    bool valid;
    std::string_view lossy;  // what `bytes` reads as once made text
};

// Long ASCII runs are checked a block at a time: a sequence must be judged the same wherever it
// falls, across a block's edge or in the bytes left after the last block.
TEST(Utf8, ASequenceIsJudgedTheSameWhereverItFalls) {
    const Insert inserts[] = {
        {"\xC3\xA9", true, "\xC3\xA9"},                                   // é
        {"\xE5\x86\x99", true, "\xE5\x86\x99"},                           // 写
        {"\xF0\x9F\x93\x81", true, "\xF0\x9F\x93\x81"},                   // four bytes
        {"\xFF", false, "\xEF\xBF\xBD"},                                  // never in UTF-8
        {"\xC3", false, "\xEF\xBF\xBD"},                                  // cut short
        {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
    };
    for (const Insert& insert : inserts) {
        for (std::size_t length = 0; length <= 100; length += 7) {
            for (std::size_t at = 0; at <= length; ++at) {
                const std::string text = std::string(at, 'a') + std::string(insert.bytes) +
                                         std::string(length - at, 'b');
                EXPECT_EQ(tarvok::is_valid_utf8(text), insert.valid) << length << " at " << at;
                EXPECT_EQ(tarvok::to_utf8_lossy(text), std::string(at, 'a') +
                                                           std::string(insert.lossy) +
                                                           std::string(length - at, 'b'))
                    << length << " at " << at;
            }
        }
    }
}

// Stepping reads each code point once, in order, forwards and back, and reads an ill-formed
// sequence as the U+FFFD the lossy text holds in its place.
TEST(Utf8, StepsACodePointAtATime) {
    struct Case {
        std::string_view text;
        std::u32string code_points;
    };
    const Case cases[] = {
        {"", U""},
        {"ab", U"ab"},
        {"a\xC3\xA9\xE5\x86\x99\xF0\x9F\x93\x81z", U"a\u00E9\u5199\U0001F4C1z"},
        {"\xFF!", U"\uFFFD!"},
        {"cut \xC3", U"cut \uFFFD"},
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"\xE5\x86", U"\uFFFD"},  // a maximal invalid subpart is one replacement
    };
    for (const Case& c : cases) {
        std::u32string forwards;
        for (std::size_t at = 0; at < c.text.size();) {
            forwards.push_back(tarvok::next_code_point(c.text, at));
        }
        EXPECT_EQ(forwards, c.code_points) << c.text;
        const std::string lossy = tarvok::to_utf8_lossy(c.text);
        EXPECT_EQ(tarvok::count_code_points(lossy), c.code_points.size()) << c.text;
        std::size_t backwards = 0;
        for (std::size_t at = lossy.size(); at > 0; at = tarvok::previous_code_point(lossy, at)) {
            ++backwards;
        }
        EXPECT_EQ(backwards, c.code_points.size()) << c.text;
        EXPECT_EQ(tarvok::code_point_prefix(lossy, 0), 0u);
        EXPECT_EQ(tarvok::code_point_prefix(lossy, c.code_points.size() + 1), lossy.size());
    }
}

}  // namespace
