// Names are kept raw by the walk and made text for the tree, under each system's rules; a
// Windows listing keeps its UTF-16 names as WTF-8 (the listing's own test, with the system's
// records, is listing_windows_test).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/raw_name.hpp"
#include "base/wtf8.hpp"
#include "walk/listing.hpp"

namespace {

using tarvok::OsRules;

TEST(RawNameText, EachSystemReadsItsOwnRawNames) {
    struct Case {
        std::string raw;
        std::string posix;
        std::string windows;
    };
    const std::vector<Case> cases = {
        {"plain \xC3\xA9", "plain \xC3\xA9", "plain \xC3\xA9"},
        // An unpaired surrogate as a Windows listing keeps it: one replacement on Windows;
        // the same bytes in a POSIX name are three ill-formed bytes.
        {"a\xED\xA0\x80", "a\uFFFD\uFFFD\uFFFD", "a\uFFFD"},
        {"\xFF\xFE", "\uFFFD\uFFFD", "\uFFFD\uFFFD"},
        // A raw path, as skipped entries and the path shown are made from.
        {"C:\\scan\\a\xED\xB0\x80\\b\xED\xA0\x80",
         "C:\\scan\\a\uFFFD\uFFFD\uFFFD\\b\uFFFD\uFFFD\uFFFD", "C:\\scan\\a\uFFFD\\b\uFFFD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tarvok::raw_name_text(c.raw, OsRules::Posix), c.posix) << c.posix;
        EXPECT_EQ(tarvok::raw_name_text(c.raw, OsRules::Windows), c.windows) << c.windows;
    }
}

// What a Windows listing holds for names that differ only in their unpaired surrogates, and for
// names beginning with ".": hidden only when the name is valid Unicode.
TEST(RawNameListing, KeepsSiblingsApartAndHidesOnlyValidNamesBeginningWithADot) {
    const std::vector<std::u16string> listed = {u"b",
                                                u".git",
                                                u"\uFFFD",
                                                {u'a', char16_t(0xD801)},
                                                {u'.', char16_t(0xD800), u'x'},
                                                u".\uFFFD",
                                                {u'a', char16_t(0xD800)},
                                                u"a\uFFFD"};
    tarvok::Listing listing;
    for (const std::u16string& name : listed)
        listing.add(tarvok::utf16_to_wtf8(name), tarvok::EntryKind::File, 1);
    tarvok::settle_listing(listing);

    EXPECT_TRUE(listing.lossy_names);  // two names may read the same: the tree merges them
    EXPECT_FALSE(listing.by_size);     // merged by name, so taken one by one in name order
    std::vector<std::u16string> kept;
    std::vector<std::string> texts;
    for (const tarvok::DirEntry& entry : listing.entries) {
        kept.push_back(tarvok::wtf8_to_utf16(listing.entry_name(entry)));
        texts.push_back(tarvok::raw_name_text(listing.entry_name(entry), OsRules::Windows));
    }
    const std::vector<std::u16string> expected_kept = {{u'.', char16_t(0xD800), u'x'},
                                                       {u'a', char16_t(0xD800)},
                                                       {u'a', char16_t(0xD801)},
                                                       u"a\uFFFD",
                                                       u"b",
                                                       u"\uFFFD"};
    EXPECT_EQ(kept, expected_kept);
    const std::vector<std::string> expected_texts = {".\uFFFDx", "a\uFFFD", "a\uFFFD",
                                                     "a\uFFFD",  "b",       "\uFFFD"};
    EXPECT_EQ(texts, expected_texts);
}

}  // namespace
