// WTF-8 keeps any UTF-16 name, well formed or not, so that it opens the same file again: the
// conversions must give back exactly what they were given, tell apart every two names that
// differ, and read as text the way the UTF-16 itself does.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/utf16.hpp"
#include "base/utf8.hpp"
#include "base/wtf8.hpp"

namespace {

std::u16string units(std::initializer_list<char16_t> list) {
    return std::u16string(list);
}

struct Case {
    std::u16string wide;
    std::string wtf8;
    std::string text;  // as the tree shows it
};

TEST(Wtf8, KeepsEveryNameExactlyAndReadsUnpairedSurrogatesAsOneReplacementEach) {
    const std::vector<Case> cases = {
        {u"", "", ""},
        {u"plain", "plain", "plain"},
        {u"\u00E9t\u00E9", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {u"\u6587\u4EF6", "\xE6\x96\x87\xE4\xBB\xB6", "\xE6\x96\x87\xE4\xBB\xB6"},
        {u"\U0001F600", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // a pair is one character
        {units({u'a', 0xD800, u'b'}),
         "a\xED\xA0\x80"
         "b",
         "a\uFFFDb"},
        {units({u'.', 0xD800, u'x'}), ".\xED\xA0\x80x", ".\uFFFDx"},
        {units({0xDBFF}), "\xED\xAF\xBF", "\uFFFD"},          // a high one at the end
        {units({0xDFFF, u'z'}), "\xED\xBF\xBFz", "\uFFFDz"},  // a low one at the start
        {units({0xDC00, 0xD83D}), "\xED\xB0\x80\xED\xA0\xBD", "\uFFFD\uFFFD"},  // reversed pair
        {units({0xD83D, 0xD83D, 0xDE00}), "\xED\xA0\xBD\xF0\x9F\x98\x80", "\uFFFD\U0001F600"},
        {units({0xD7FF, 0xE000}), "\xED\x9F\xBF\xEE\x80\x80", "\uD7FF\uE000"},  // neighbours
        {u"\uFFFD", "\xEF\xBF\xBD", "\uFFFD"},  // a real U+FFFD: the same text, another name
    };
    for (const Case& c : cases) {
        const std::string wtf8 = tarvok::utf16_to_wtf8(c.wide);
        EXPECT_EQ(wtf8, c.wtf8) << c.text;
        EXPECT_EQ(tarvok::wtf8_to_utf16(wtf8), c.wide) << c.text;
        EXPECT_EQ(tarvok::wtf8_to_utf8_lossy(wtf8), c.text) << c.text;
        EXPECT_EQ(tarvok::utf16_to_utf8(c.wide), c.text) << c.text;
        // Valid UTF-8 exactly when there is no unpaired surrogate, so such a name is never
        // taken for text as it stands.
        EXPECT_EQ(tarvok::is_valid_utf8(wtf8), wtf8 == c.text) << c.text;
    }
}

// Every string of up to three units drawn from plain characters, both ends of each surrogate
// range, the halves of one pair and the neighbours of the surrogates.
TEST(Wtf8, EveryShortStringGoesBackAsItCameAndNoTwoMeetInOne) {
    const std::u16string alphabet = units({u'a', 0xE9, 0x6587, 0xD7FF, 0xD800, 0xDBFF, 0xDC00,
                                           0xDFFF, 0xD83D, 0xDE00, 0xE000, 0xFFFD, 0xFFFF});
    std::vector<std::u16string> strings = {u""};
    for (std::size_t from = 0, length = 1; length <= 3; ++length) {
        const std::size_t to = strings.size();
        for (std::size_t i = from; i < to; ++i) {
            for (const char16_t unit : alphabet) strings.push_back(strings[i] + unit);
        }
        from = to;
    }
    std::set<std::string> seen;
    for (const std::u16string& wide : strings) {
        const std::string wtf8 = tarvok::utf16_to_wtf8(wide);
        const std::string text = tarvok::utf16_to_utf8(wide);
        ASSERT_EQ(tarvok::wtf8_to_utf16(wtf8), wide) << text;
        ASSERT_EQ(tarvok::wtf8_to_utf8_lossy(wtf8), text) << text;
        ASSERT_EQ(tarvok::is_valid_utf8(wtf8), wtf8 == text) << text;
        ASSERT_TRUE(seen.insert(wtf8).second) << text;
    }
    EXPECT_EQ(seen.size(), strings.size());
}

// Bytes no UTF-16 gives read as UTF-8 reads them; an encoded surrogate beside them still reads
// as one replacement, or goes back as its unit.
TEST(Wtf8, OtherIllFormedBytesReadAsUtf8ReadsThem) {
    struct Bytes {
        std::string bytes;
        std::string text;
        std::u16string wide;
        bool holds_surrogate;  // else it reads exactly as to_utf8_lossy and utf8_to_utf16 read it
    };
    const std::vector<Bytes> cases = {
        {"a\xFF", "a\uFFFD", u"a\uFFFD", false},
        {"\xC3", "\uFFFD", u"\uFFFD", false},
        {"\xED\xA0", "\uFFFD\uFFFD", u"\uFFFD\uFFFD", false},  // a surrogate cut short
        {"\xED\xA0\x80", "\uFFFD", units({0xD800}), true},
        {"\xC3\xED\xA0\x80", "\uFFFD\uFFFD", units({0xFFFD, 0xD800}), true},
        {"\xF0\x9F\xED\xBF\xBF\x80", "\uFFFD\uFFFD\uFFFD", units({0xFFFD, 0xDFFF, 0xFFFD}), true},
    };
    for (const Bytes& c : cases) {
        EXPECT_EQ(tarvok::wtf8_to_utf8_lossy(c.bytes), c.text) << c.text;
        EXPECT_EQ(tarvok::wtf8_to_utf16(c.bytes), c.wide) << c.text;
        if (!c.holds_surrogate) {
            EXPECT_EQ(tarvok::to_utf8_lossy(c.bytes), c.text) << c.text;
            EXPECT_EQ(tarvok::utf8_to_utf16(c.bytes), c.wide) << c.text;
        }
    }
}

}  // namespace
