// The NTFS reader on bytes alone: boot sectors, records and their fixups, attributes, runs,
// attribute lists and the file table's own layout, sound and damaged.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ntfs/attribute_list.hpp"
#include "ntfs/boot_sector.hpp"
#include "ntfs/cluster_runs.hpp"
#include "ntfs/file_record.hpp"
#include "ntfs/le_bytes.hpp"
#include "ntfs/table_location.hpp"
#include "ntfs_image.hpp"

namespace {

using tarvok::ntfs::RecordStatus;
using tarvok::testing::MemoryVolume;
using tarvok::testing::NtfsImage;
using Bytes = std::vector<std::uint8_t>;

// Stores the low bytes of value in little-endian order, the order NTFS uses on disk, so put(s +
// 0x0B, 8192, 2) writes 00 20. Higher bytes are dropped silently, and bytes may be at most 8,
// since a shift of 64 or more is undefined. Nothing checks the bounds of at; the caller must have
// the room.
void put(std::uint8_t* at, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Keeps the low byte of each UTF-16 unit, which gives the right text only for names in ASCII. The
// length counts units, not bytes, hence the step of two.
std::string name_of(const tarvok::ntfs::RecordName& name) {
    std::string text;
    for (std::size_t i = 0; i < name.length; ++i)
        text.push_back(static_cast<char>(name.utf16[2 * i]));
    return text;
}

// Takes the boot sector of a sound image as the baseline, then damages one field at a time. Some
// cases are odd but legal and must still be read, so the test also catches a reader that refuses
// too much.
TEST(NtfsBootSector, ReadsTheGeometryAndRefusesWhatItDoesNotKnow) {
    NtfsImage image;
    const Bytes sound(image.bytes().begin(), image.bytes().begin() + 512);
    const auto geometry = tarvok::ntfs::read_boot_sector(sound);
    ASSERT_TRUE(geometry) << geometry.error();
    EXPECT_EQ(geometry.value().bytes_per_sector, 512u);
    EXPECT_EQ(geometry.value().bytes_per_cluster, 4096u);
    EXPECT_EQ(geometry.value().bytes_per_record, 1024u);
    EXPECT_EQ(geometry.value().table_cluster, NtfsImage::TABLE_CLUSTER);

    // A case changes the sector through damage; readable says whether the reader must still accept
    // the result.
    struct Case {
        const char* what;
        std::function<void(std::uint8_t*)> damage;
        bool readable;
    };
    // Sizes of records are signed codes at 0x40: a positive one counts clusters, a negative one is
    // a power of two. So 1 means one cluster of 4096 bytes, -13 means 8192 bytes, -9 means 512,
    // and 0x80 is -128, a shift no 64-bit value can take.
    const Case cases[] = {
        {"another file system", [](std::uint8_t* s) { std::memcpy(s + 3, "MSDOS5.0", 8); }, false},
        {"no signature", [](std::uint8_t* s) { s[511] = 0; }, false},
        {"no sector size", [](std::uint8_t* s) { put(s + 0x0B, 0, 2); }, false},
        {"sectors of 8 KiB", [](std::uint8_t* s) { put(s + 0x0B, 8192, 2); }, false},
        {"three sectors a cluster", [](std::uint8_t* s) { s[0x0D] = 3; }, false},
        {"clusters of 2 MiB",
         [](std::uint8_t* s) {
             // Above 0x80 the byte is a negative power of two: 0xF4 is -12, so 4096 sectors of 512
             // bytes, or 2 MiB. The next case's 0xF3 is -13 and gives 4 MiB, which is over the
             // limit.
             s[0x0D] = 0xF4;
             // With larger clusters the same table cluster lies much further into the volume. The
             // sector count grows to 512 MiB, or 256 such clusters, so that the case tests the
             // cluster size and not a table beyond the end.
             put(s + 0x28, 1 << 20, 8);
         },
         true},
        {"clusters of 4 MiB", [](std::uint8_t* s) { s[0x0D] = 0xF3; }, false},
        {"records of a cluster", [](std::uint8_t* s) { s[0x40] = 1; }, true},
        {"records of 8 KiB", [](std::uint8_t* s) { s[0x40] = static_cast<std::uint8_t>(-13); },
         false},
        {"records of 512 bytes", [](std::uint8_t* s) { s[0x40] = static_cast<std::uint8_t>(-9); },
         false},
        {"record size code 0", [](std::uint8_t* s) { s[0x40] = 0; }, false},
        {"a shift past 64 bits", [](std::uint8_t* s) { s[0x40] = 0x80; }, false},
        {"table beyond the volume", [](std::uint8_t* s) { put(s + 0x30, 1ull << 40, 8); }, false},
        {"sectors beyond counting", [](std::uint8_t* s) { put(s + 0x28, ~0ull, 8); }, false},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one damage from hiding behind another.
        Bytes sector = sound;
        c.damage(sector.data());
        EXPECT_EQ(tarvok::ntfs::read_boot_sector(sector).has_value(), c.readable) << c.what;
    }
    // A hundred bytes end before the record size code's neighbours at the sector's end, such as
    // the signature at 510, so a short buffer must be refused by its length.
    EXPECT_FALSE(tarvok::ntfs::read_boot_sector({sound.data(), 100}));
}

// The root's record, as the image stores it, with its fixups still to apply.
Bytes stored_root(NtfsImage& image) {
    // The stored bytes are a writable view into the image, so the copy lets a test damage its
    // record and still find the image sound for the next case.
    const auto stored = image.stored(NtfsImage::ROOT);
    return {stored.begin(), stored.end()};
}

// On disk the last two bytes of each 512-byte block hold the update sequence number, and the real
// bytes sit in the array at 0x32 and 0x34. The first half checks that they are put back at 510 and
// 1022; the second checks which status a stored record gets when blocks, array or header are
// damaged.
TEST(NtfsFileRecord, FixupsPutBackEachBlocksLastBytesAndCatchATornOne) {
    NtfsImage image;
    Bytes record = stored_root(image);
    // The true last bytes of each block wait in the update sequence array.
    const std::uint16_t first_real = tarvok::ntfs::load_u16(record.data() + 0x32);
    const std::uint16_t second_real = tarvok::ntfs::load_u16(record.data() + 0x34);
    // Only the array is changed, not the block's end, so the number there still matches and the
    // fixup must succeed.
    put(record.data() + 0x32, 0xBEEF, 2);  // make them tell apart from the zeros they stand for
    ASSERT_TRUE(tarvok::ntfs::apply_fixups(record));
    EXPECT_EQ(tarvok::ntfs::load_u16(record.data() + 510), 0xBEEF);
    EXPECT_EQ(tarvok::ntfs::load_u16(record.data() + 1022), second_real);
    EXPECT_EQ(first_real, 0);

    struct Case {
        const char* what;
        std::function<void(std::uint8_t*)> damage;
        RecordStatus status;
    };
    // These damages apply to the record before its fixups. A record of two blocks needs three
    // array words, the number and one per block, so a count of 2 is too short. An array at 508
    // would take 6 bytes and run to 514, across the end of the first block that it protects.
    const Case cases[] = {
        {"sound", [](std::uint8_t*) {}, RecordStatus::InUse},
        {"second block torn", [](std::uint8_t* r) { r[1022] ^= 1; }, RecordStatus::Torn},
        {"first block torn", [](std::uint8_t* r) { r[511] ^= 1; }, RecordStatus::Torn},
        {"array too short", [](std::uint8_t* r) { put(r + 6, 2, 2); }, RecordStatus::Torn},
        {"array beyond the first block", [](std::uint8_t* r) { put(r + 4, 508, 2); },
         RecordStatus::Torn},
        {"array over the header", [](std::uint8_t* r) { put(r + 4, 0x10, 2); }, RecordStatus::Torn},
        {"marked bad by a disk check", [](std::uint8_t* r) { std::memcpy(r, "BAAD", 4); },
         RecordStatus::Torn},
        {"never written", [](std::uint8_t* r) { std::memset(r, 0, 1024); }, RecordStatus::Unused},
        {"free", [](std::uint8_t* r) { r[0x16] = 0; }, RecordStatus::Unused},
    };
    for (const Case& c : cases) {
        // read_file_record applies the fixups itself, so it must be given the stored form, not one
        // already fixed up.
        Bytes bytes = stored_root(image);
        c.damage(bytes.data());
        tarvok::ntfs::FileRecord out;
        EXPECT_EQ(tarvok::ntfs::read_file_record(bytes, out), c.status) << c.what;
    }
}

// Attribute headers that do not fit the record: each is refused, none read past the record or
// loops. The root's record holds $STANDARD_INFORMATION at 0x38 and its name after it.
TEST(NtfsFileRecord, AttributesThatDoNotFitTheRecordMakeItMalformed) {
    NtfsImage image;
    constexpr std::size_t FIRST = 0x38;
    constexpr std::size_t NAME = FIRST + 0x60;  // standard information: 0x18 + 0x48
    struct Case {
        const char* what;
        std::function<void(std::uint8_t*)> damage;
    };
    // Each case breaks one length or offset. The first attribute is 0x60 bytes long, so a value of
    // 0x100 bytes overruns it, and 0x5C is no multiple of 8. In the name attribute the value
    // starts at 0x18, with the name's length at 0x40 and its name space at 0x41 within it. Bytes
    // in use of NAME + 8 cut that attribute off inside its header.
    const Case cases[] = {
        {"length of zero", [](std::uint8_t* r) { put(r + FIRST + 4, 0, 4); }},
        {"length past the record", [](std::uint8_t* r) { put(r + FIRST + 4, 0x10000, 4); }},
        {"length not whole words", [](std::uint8_t* r) { put(r + FIRST + 4, 0x5C, 4); }},
        {"value past the attribute", [](std::uint8_t* r) { put(r + FIRST + 0x10, 0x100, 4); }},
        {"value offset past it", [](std::uint8_t* r) { put(r + FIRST + 0x14, 0xFFF0, 2); }},
        {"name past the attribute",
         [](std::uint8_t* r) {
             // 200 units take 400 bytes, which from offset 0x18 run far past the attribute's 0x60.
             r[FIRST + 9] = 200;
             put(r + FIRST + 0xA, 0x18, 2);
         }},
        {"no end marker", [](std::uint8_t* r) { put(r + 0x18, NAME + 8, 4); }},
        {"bytes in use past the record", [](std::uint8_t* r) { put(r + 0x18, 4096, 4); }},
        {"first attribute inside the array", [](std::uint8_t* r) { put(r + 0x14, 0x30, 2); }},
        {"first attribute past the end", [](std::uint8_t* r) { put(r + 0x14, 0x3F8, 2); }},
        {"name longer than its value", [](std::uint8_t* r) { r[NAME + 0x18 + 0x40] = 100; }},
        {"name of no length", [](std::uint8_t* r) { r[NAME + 0x18 + 0x40] = 0; }},
        {"unknown name space", [](std::uint8_t* r) { r[NAME + 0x18 + 0x41] = 4; }},
        {"name not resident", [](std::uint8_t* r) { r[NAME + 8] = 1; }},
    };
    for (const Case& c : cases) {
        Bytes bytes = stored_root(image);
        // The fixups come first so that the damage falls on the record's real contents.
        ASSERT_TRUE(tarvok::ntfs::apply_fixups(bytes));
        c.damage(bytes.data());
        // Damage after the fixups, then fixups again over the result as if read so from disk.
        const std::uint16_t usn = tarvok::ntfs::load_u16(bytes.data() + 0x30);
        // The reverse of apply_fixups: block 0 saves bytes 510 and 511 at 0x32, block 1 saves 1022
        // and 1023 at 0x34. Saving must come before the number is stamped over them. Without this
        // step the record would be reported as Torn and the attribute checks would not be reached.
        for (std::size_t block = 0; block < 2; ++block) {
            std::memcpy(bytes.data() + 0x32 + 2 * block, bytes.data() + (block + 1) * 512 - 2, 2);
            put(bytes.data() + (block + 1) * 512 - 2, usn, 2);
        }
        tarvok::ntfs::FileRecord out;
        EXPECT_EQ(tarvok::ntfs::read_file_record(bytes, out), RecordStatus::Malformed) << c.what;
    }
}

TEST(NtfsFileRecord, ReadsNamesSizesStreamsAndReparsePoints) {
    NtfsImage image;
    NtfsImage::Record record;
    // One file with a long name and its 8.3 alias in the same parent, and a hard link in another
    // parent. All three must be reported, as the reader leaves it to its caller to tell aliases
    // from links.
    record.names = {{image.ref(40), u"Long File Name.txt", 1},
                    {image.ref(40), u"LONGFI~1.TXT", 2},
                    {image.ref(41), u"link", 0}};
    // More than 32 bits can hold, so a size cut to 32 bits would show.
    record.data_size = 5'000'000'000;
    record.streams = {{u"Zone.Identifier", 30}, {u"big", 1 << 20}};
    image.set(20, record);
    NtfsImage::Record link;
    link.names = {{image.ref(40), u"junction", 1}};
    link.directory = true;
    link.reparse_tag = 0xA0000003;
    image.set(21, link);
    NtfsImage::Record small;
    small.sequence = 7;
    small.names = {{image.ref(40), u"a", 0}};
    small.data_size = 123;
    image.set(22, small);

    // The same object takes all three records in turn, so the later checks also show that nothing
    // is left over from the record before.
    tarvok::ntfs::FileRecord out;
    Bytes bytes(image.stored(20).begin(), image.stored(20).end());
    ASSERT_EQ(tarvok::ntfs::read_file_record(bytes, out), RecordStatus::InUse);
    ASSERT_EQ(out.name_count, 3u);
    EXPECT_EQ(name_of(out.names[0]), "Long File Name.txt");
    EXPECT_EQ(out.names[1].name_space, tarvok::ntfs::NameSpace::Dos);
    // A reference holds the record number in its low 48 bits and a sequence number above them;
    // record_number drops the latter.
    EXPECT_EQ(tarvok::ntfs::record_number(out.names[2].parent), 41u);
    EXPECT_TRUE(out.has_data);
    EXPECT_EQ(out.data_size, 5'000'000'000u);  // the unnamed stream's, not a named one's
    EXPECT_FALSE(out.is_directory);
    EXPECT_FALSE(out.is_reparse_point);

    Bytes junction(image.stored(21).begin(), image.stored(21).end());
    ASSERT_EQ(tarvok::ntfs::read_file_record(junction, out), RecordStatus::InUse);
    EXPECT_TRUE(out.is_directory);
    EXPECT_TRUE(out.is_reparse_point);
    EXPECT_EQ(out.reparse_tag, 0xA0000003u);
    // The first record set has_data in this same object, so this fails if reading does not reset
    // it.
    EXPECT_FALSE(out.has_data);

    Bytes resident(image.stored(22).begin(), image.stored(22).end());
    ASSERT_EQ(tarvok::ntfs::read_file_record(resident, out), RecordStatus::InUse);
    EXPECT_EQ(out.sequence, 7u);
    EXPECT_EQ(out.data_size, 123u);
}

// An attribute made by hand: the non-resident header from `lowest` to `highest`, then `pairs`.
Bytes non_resident(std::uint64_t lowest, std::uint64_t highest, const Bytes& pairs) {
    // The header takes 0x40 bytes and the pairs are padded with zeros to whole words of 8: five
    // bytes of pairs give an attribute of 0x48.
    Bytes a(0x40 + (pairs.size() + 7) / 8 * 8, 0);
    put(a.data(), 0x80, 4);
    put(a.data() + 4, a.size(), 4);
    a[8] = 1;
    put(a.data() + 0x10, lowest, 8);
    put(a.data() + 0x18, highest, 8);
    // Tells the decoder where the pairs begin, right after the header.
    put(a.data() + 0x20, 0x40, 2);
    std::memcpy(a.data() + 0x40, pairs.data(), pairs.size());
    return a;
}

TEST(NtfsClusterRuns, DecodesStepsAndSparseRunsAndRefusesBrokenPairs) {
    using Run = tarvok::ntfs::ClusterRun;
    struct Case {
        const char* what;
        std::uint64_t lowest;
        std::uint64_t highest;
        Bytes pairs;
        // An empty optional means that the decoder must refuse the pairs; an empty vector means a
        // valid attribute without clusters.
        std::optional<std::vector<Run>> runs;
    };
    // The low half of a pair's first byte counts its length bytes, the high half its offset bytes.
    // 0x21 0x10 0x00 0x01 is thus 16 clusters at 0x0100, or 256. Offsets are signed steps from the
    // last run: 0xF0 is -16, from 0x40 to 0x30. A run without offset bytes is sparse and leaves
    // the position alone, so a step of 1 after it goes from 8 to 9. The "cut short" pairs fill
    // exactly 8 bytes, so no padding follows the unfinished last one.
    const std::vector<Case> cases = {
        {"one run", 0, 15, {0x21, 0x10, 0x00, 0x01, 0x00}, std::vector<Run>{{0, 16, 256, false}}},
        {"a step back",
         0,
         5,
         {0x11, 0x02, 0x40, 0x11, 0x04, 0xF0, 0x00},
         std::vector<Run>{{0, 2, 0x40, false}, {2, 4, 0x30, false}}},
        {"sparse between",
         10,
         19,
         {0x11, 0x04, 0x08, 0x01, 0x02, 0x11, 0x04, 0x01, 0x00},
         std::vector<Run>{{10, 4, 8, false}, {14, 2, 0, true}, {16, 4, 9, false}}},
        {"no clusters", 0, ~0ull, {0x00}, std::vector<Run>{}},
        {"ends with the attribute", 0, 0, {0x11, 0x01, 0x05}, std::vector<Run>{{0, 1, 5, false}}},
        {"step before the volume", 0, 1, {0x11, 0x02, 0xF0, 0x00}, std::nullopt},
        {"length of zero", 0, 0, {0x11, 0x00, 0x05, 0x00}, std::nullopt},
        {"negative length", 0, 0, {0x11, 0xFF, 0x05, 0x00}, std::nullopt},
        {"nine length bytes", 0, 0, {0x19, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x00}, std::nullopt},
        {"cut short", 0, 2, {0x11, 0x01, 0x05, 0x11, 0x01, 0x01, 0x31, 0x01}, std::nullopt},
        {"fewer clusters than said", 0, 9, {0x11, 0x04, 0x05, 0x00}, std::nullopt},
        {"more clusters than said", 0, 2, {0x11, 0x04, 0x05, 0x00}, std::nullopt},
        {"clusters past counting",
         0,
         0,
         {0x81, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x00},
         std::nullopt},
    };
    for (const Case& c : cases) {
        const Bytes bytes = non_resident(c.lowest, c.highest, c.pairs);
        const tarvok::ntfs::Attribute attribute{
            tarvok::ntfs::AttributeType::Data, false, 0, bytes, {}};
        const auto runs = tarvok::ntfs::decode_runs(attribute);
        ASSERT_EQ(runs.has_value(), c.runs.has_value()) << c.what;
        // Both are empty here, as the check above ensures, and there are no runs to compare.
        if (!runs) continue;
        // Must stop the test on a mismatch, because the loop indexes both vectors by the size of
        // one.
        ASSERT_EQ(runs->size(), c.runs->size()) << c.what;
        for (std::size_t i = 0; i < runs->size(); ++i) {
            const Run& got = (*runs)[i];
            const Run& want = (*c.runs)[i];
            EXPECT_EQ(std::tie(got.vcn, got.length, got.lcn, got.sparse),
                      std::tie(want.vcn, want.length, want.lcn, want.sparse))
                << c.what << " run " << i;
        }
    }
}

TEST(NtfsAttributeList, ReadsEntriesAndRefusesOnesThatDoNotFit) {
    // Room for two entries of 0x20 bytes: a name's at 0 and a data attribute's at 0x20.
    Bytes list(0x40, 0);
    for (int i = 0; i < 2; ++i) {
        std::uint8_t* e = list.data() + 0x20 * i;
        put(e, i == 0 ? 0x30 : 0x80, 4);
        put(e + 4, 0x20, 2);
        put(e + 8, i * 100, 8);
        // Sequence number 3 goes in the top 16 bits and the record number, 17 or 18, in the low
        // 48. The check for 18 below fails if the sequence is not masked off.
        put(e + 0x10, (std::uint64_t{3} << 48) | (17 + i), 8);
    }
    const auto entries = tarvok::ntfs::read_attribute_list(list);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[1].type, tarvok::ntfs::AttributeType::Data);
    EXPECT_EQ((*entries)[1].lowest_vcn, 100u);
    EXPECT_EQ(tarvok::ntfs::record_number((*entries)[1].record), 18u);

    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    // Only the second entry, from 0x20 on, is damaged. The first stays sound, so these cases
    // require the whole list to be refused rather than cut at the last good entry. A length of
    // 0x28 is too long because just 0x20 bytes remain.
    const Case cases[] = {
        {"length of zero", [](Bytes& l) { put(l.data() + 0x24, 0, 2); }},
        {"length past the list", [](Bytes& l) { put(l.data() + 0x24, 0x28, 2); }},
        {"name past the entry",
         [](Bytes& l) {
             // Ten units from offset 0x1A end at 0x2E, past the entry's 0x20 bytes.
             l[0x26] = 10;
             l[0x27] = 0x1A;
         }},
        {"a piece of an entry", [](Bytes& l) { l.resize(0x30); }},
    };
    for (const Case& c : cases) {
        Bytes damaged = list;
        c.damage(damaged);
        EXPECT_FALSE(tarvok::ntfs::read_attribute_list(damaged)) << c.what;
    }
}

// Sums the extents in bytes, to be compared with the record count times the record size; a lost or
// doubled extent changes the total.
std::uint64_t table_bytes(const tarvok::ntfs::TableLayout& layout) {
    std::uint64_t total = 0;
    for (const auto& extent : layout.extents) total += extent.length;
    return total;
}

TEST(NtfsTableLocation, FindsEveryExtentOfTheTableThroughItsAttributeList) {
    struct Case {
        std::size_t extents;
        bool in_extension;
    };
    // One piece, several pieces, then pieces whose runs partly sit in an extension record, which
    // can be found only through the attribute list.
    for (const Case c : {Case{1, false}, Case{3, false}, Case{4, true}}) {
        NtfsImage image(96, c.extents, c.in_extension);
        MemoryVolume volume(image.bytes());
        const auto layout = tarvok::ntfs::locate_table(volume, std::nullopt);
        ASSERT_TRUE(layout) << layout.error();
        EXPECT_EQ(layout.value().record_count, 96u);
        EXPECT_EQ(layout.value().extents.size(), c.extents);
        EXPECT_EQ(layout.value().extension_records, c.in_extension ? 1u : 0u);
        EXPECT_EQ(table_bytes(layout.value()), 96u * NtfsImage::RECORD);
        EXPECT_EQ(layout.value().extents.front().offset,
                  NtfsImage::TABLE_CLUSTER * NtfsImage::CLUSTER);
    }
}

TEST(NtfsTableLocation, SaysWhyWhenTheTableCannotBeFound) {
    struct Case {
        const char* what;
        std::function<void(NtfsImage&)> damage;
        // The offset from which the volume's reads fail; ~0ull lies beyond the image and so leaves
        // them all working.
        std::uint64_t fail_from;
    };
    const Case cases[] = {
        {"not NTFS", [](NtfsImage& i) { std::memcpy(i.bytes().data() + 3, "EXFAT   ", 8); }, ~0ull},
        {"the table's record torn", [](NtfsImage& i) { i.stored(0)[1022] ^= 1; }, ~0ull},
        {"an extension of another file",
         [](NtfsImage& i) {
             NtfsImage::Record other;
             // Record 15 is where this image keeps the table's extension. Its replacement is well
             // formed but names record 30 as its base, so its runs must not be taken for the
             // table's.
             other.base = i.ref(30);
             other.runs = {{100, 1}};
             other.first_vcn = 8;
             i.set(15, other);
         },
         ~0ull},
        {"the extension torn", [](NtfsImage& i) { i.stored(15)[1023] ^= 1; }, ~0ull},
        {"a read error", [](NtfsImage&) {}, NtfsImage::TABLE_CLUSTER * NtfsImage::CLUSTER},
    };
    for (const Case& c : cases) {
        // The layout with an extension is used for every case, since two of them damage record 15.
        NtfsImage image(96, 4, true);
        c.damage(image);
        MemoryVolume volume(image.bytes(), c.fail_from);
        const auto layout = tarvok::ntfs::locate_table(volume, std::nullopt);
        ASSERT_FALSE(layout) << c.what;
        // A refusal must carry a reason that can be shown, not just fail.
        EXPECT_FALSE(layout.error().empty());
    }
}

TEST(NtfsTableLocation, TakesTheGeometryTheSystemTellsInsteadOfTheBootSector) {
    NtfsImage image(64);
    // The volume reads the image's own bytes, not a copy, so the wipe below reaches it and the
    // image must outlive it.
    MemoryVolume volume(image.bytes());
    // Must be read before the boot sector is wiped.
    const auto geometry = tarvok::ntfs::read_boot_sector({image.bytes().data(), 512});
    ASSERT_TRUE(geometry);
    std::memset(image.bytes().data(), 0, 512);
    // Shows that the boot sector is really unusable, so the success that follows can come only
    // from the geometry passed in.
    EXPECT_FALSE(tarvok::ntfs::locate_table(volume, std::nullopt));
    const auto layout = tarvok::ntfs::locate_table(volume, geometry.value());
    ASSERT_TRUE(layout) << layout.error();
    EXPECT_EQ(layout.value().record_count, 64u);
}

}  // namespace
