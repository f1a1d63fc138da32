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

}  // namespace
