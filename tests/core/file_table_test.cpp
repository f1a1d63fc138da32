// A folder's tree read from a volume's file table, on volumes made in memory: what goes in, in
// which order and with which sizes, and what a live volume's damage does to it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ntfs/file_record.hpp"
#include "ntfs_image.hpp"
#include "scan_fixture.hpp"
#include "volume/table_reader.hpp"
#include "volume/table_records.hpp"
#include "volume/table_scan.hpp"
#include "volume/table_tree.hpp"

namespace {

using tarvok::testing::MemoryVolume;
using tarvok::testing::NtfsImage;
using Record = NtfsImage::Record;

constexpr std::uint32_t JUNCTION = 0xA0000003;
constexpr std::uint32_t SYMLINK = 0xA000000C;
constexpr std::uint32_t CLOUD = 0x9000001A;  // a placeholder: not a name surrogate

Record named(NtfsImage& image, std::uint64_t parent, std::u16string name) {
    Record record;
    record.names = {{image.ref(parent), std::move(name)}};
    return record;
}

// A volume holding a bit of everything the table can say of an entry.
void fill(NtfsImage& image) {
    constexpr std::uint64_t ROOT = NtfsImage::ROOT;
    image.directory(16, ROOT, u"docs");
    Record report = named(image, 16, u"report.pdf");
    report.names.push_back({image.ref(16), u"REPORT~1.PDF", 2});
    report.data_size = 4000;
    image.set(17, report);
    Record iso = named(image, ROOT, u"big.iso");
    iso.data_size = 10 << 20;
    iso.streams = {{u"Zone.Identifier", 50}};
    image.set(18, iso);
    Record linked = named(image, 16, u"link-a.txt");
    linked.names.push_back({image.ref(ROOT), u"shared.txt", 0});
    linked.data_size = 3000;
    image.set(19, linked);
    image.directory(20, ROOT, u".git");
    image.file(21, 20, u"objects", 7000);
    image.file(22, ROOT, u".env", 10);
    Record junction = named(image, ROOT, u"junction");
    junction.directory = true;
    junction.reparse_tag = JUNCTION;
    image.set(23, junction);
    Record symlink = named(image, ROOT, u"symlink");
    symlink.reparse_tag = SYMLINK;
    symlink.data_size = 0;
    image.set(24, symlink);
    Record cloud = named(image, ROOT, u"cloud");
    cloud.directory = true;
    cloud.reparse_tag = CLOUD;
    image.set(25, cloud);
    image.file(26, 25, u"placeholder.bin", 2000);
    image.directory(27, ROOT, u"void");
    image.file(28, ROOT, u"Zeta.txt", 1000);
    image.file(29, ROOT, u"a.txt", 1000);
    image.file(30, ROOT, u"\u6587\u4EF6.txt", 500);
    Record freed = named(image, ROOT, u"deleted.txt");
    freed.in_use = false;
    freed.data_size = 999;
    image.set(31, freed);
    // A file whose data and second name lie in an extension record.
    Record base = named(image, ROOT, u"many-names.txt");
    base.attribute_list = {{0x30, image.ref(32), 0}, {0x80, image.ref(33), 0}};
    image.set(32, base);
    Record extension = named(image, 16, u"more.txt");
    extension.base = image.ref(32);
    extension.data_size = 6000;
    image.set(33, extension);
}

const char* const WHOLE_VOLUME =
    "D 10512260 [vol] /vol\n"
    "  F 10485760 [big.iso] /vol/big.iso\n"
    "  D 13000 [docs] /vol/docs\n"
    "    F 6000 [more.txt] /vol/docs/more.txt\n"
    "    F 4000 [report.pdf] /vol/docs/report.pdf\n"
    "    F 3000 [link-a.txt] /vol/docs/link-a.txt\n"
    "  F 6000 [many-names.txt] /vol/many-names.txt\n"
    "  F 3000 [shared.txt] /vol/shared.txt\n"
    "  D 2000 [cloud] /vol/cloud\n"
    "    F 2000 [placeholder.bin] /vol/cloud/placeholder.bin\n"
    "  F 1000 [Zeta.txt] /vol/Zeta.txt\n"
    "  F 1000 [a.txt] /vol/a.txt\n"
    "  F 500 [\xE6\x96\x87\xE4\xBB\xB6.txt] /vol/\xE6\x96\x87\xE4\xBB\xB6.txt\n"
    "  F 0 [junction] /vol/junction\n"
    "  F 0 [symlink] /vol/symlink\n"
    "  D 0 [void] /vol/void\n";

tarvok::Expected<tarvok::ScanResult, std::string> scan_image(NtfsImage& image,
                                                             const tarvok::TableFolder& folder,
                                                             const std::string& root_path,
                                                             tarvok::ScanProgress& progress) {
    MemoryVolume volume(image.bytes());
    const auto layout = tarvok::ntfs::locate_table(volume, std::nullopt);
    if (!layout) return layout.error();
    return tarvok::scan_file_table(volume, layout.value(), folder, root_path, progress);
}

tarvok::ScanResult scan_whole(NtfsImage& image, tarvok::ScanProgress& progress) {
    auto result = scan_image(image, {NtfsImage::ROOT, {}}, "/vol", progress);
    EXPECT_TRUE(result) << (result ? "" : result.error());
    return result ? std::move(result).value() : tarvok::ScanResult{tarvok::make_root("/vol"), {}};
}

// What holds in every tree a scan gives: each directory the sum of its entries, entries largest
// first and equal sizes by name, every path its parent's and its name. Returns the file count.
std::uint64_t expect_consistent(const tarvok::FileNode& node) {
    std::uint64_t files = 0;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        const tarvok::FileNode& child = node.children[i];
        total += child.size;
        files += child.is_dir ? expect_consistent(child) : 1;
        EXPECT_EQ(child.path_text(), node.path_text() + "/" + std::string(child.name.view()));
        if (i == 0) continue;
        const tarvok::FileNode& before = node.children[i - 1];
        EXPECT_TRUE(before.size > child.size ||
                    (before.size == child.size && before.name.view() < child.name.view()))
            << before.name << " before " << child.name;
    }
    if (node.is_dir) {
        EXPECT_EQ(node.size, total) << node.path_text();
    }
    return files;
}

TEST(FileTableScan, AWholeVolumeAsTheWalkWouldGiveIt) {
    NtfsImage image(64, 2);
    fill(image);
    tarvok::ScanProgress progress;
    const tarvok::ScanResult result = scan_whole(image, progress);
    EXPECT_EQ(scan_test::dump(result.root), WHOLE_VOLUME);
    EXPECT_EQ(progress.files_scanned.load(), 12u);
    EXPECT_EQ(expect_consistent(result.root), 12u);
    EXPECT_EQ(progress.current_path, "/vol/\xE6\x96\x87\xE4\xBB\xB6.txt");  // the walk's last
    EXPECT_TRUE(result.skipped_entries.empty());
}

TEST(FileTableScan, AFolderBelowTheRootIsCheckedByItsNames) {
    NtfsImage image;
    fill(image);
    tarvok::ScanProgress progress;
    const auto docs = scan_image(image, {16, {"docs"}}, "/mnt/x/docs", progress);
    ASSERT_TRUE(docs) << docs.error();
    EXPECT_EQ(scan_test::dump(docs.value().root),
              "D 13000 [docs] /mnt/x/docs\n"
              "  F 6000 [more.txt] /mnt/x/docs/more.txt\n"
              "  F 4000 [report.pdf] /mnt/x/docs/report.pdf\n"
              "  F 3000 [link-a.txt] /mnt/x/docs/link-a.txt\n");
    EXPECT_EQ(progress.files_scanned.load(), 3u);
    EXPECT_EQ(progress.current_path, "/mnt/x/docs/report.pdf");

    const std::vector<tarvok::TableFolder> elsewhere = {
        {16, {"Docs"}},                // names compare exactly, as the system gives them
        {16, {}},                      // not the root
        {16, {"x", "docs"}},           // not that deep
        {17, {"docs", "report.pdf"}},  // not a directory
        {5000, {"docs"}},              // not in the table
    };
    for (const tarvok::TableFolder& folder : elsewhere) {
        tarvok::ScanProgress other;
        EXPECT_FALSE(scan_image(image, folder, "/x", other)) << folder.record;
    }
}

TEST(FileTableScan, DamageLeavesOutWhatItTouchesAndTheTreeHoldsTogether) {
    NtfsImage image(96);
    fill(image);
    constexpr std::uint64_t ROOT = NtfsImage::ROOT;
    image.file(40, 41, u"orphan", 1);  // its directory's record is free
    Record stale = named(image, 16, u"stale");
    stale.names[0].parent = (std::uint64_t{9} << 48) | 16;  // docs since freed and reused
    stale.data_size = 1;
    image.set(42, stale);
    image.directory(43, 44, u"loop-a");  // two directories each other's parent
    image.directory(44, 43, u"loop-b");
    image.file(45, 43, u"in-loop", 1);
    image.directory(47, 47, u"self");
    image.file(48, ROOT, u"truncated", 1);
    image.stored(48)[0x98 + 5] = 0x10;  // its name's attribute runs past the record
    Record twice = named(image, ROOT, u"twice");
    twice.directory = true;
    twice.names.push_back({image.ref(16), u"twice-again", 1});
    image.set(49, twice);
    image.file(50, 49, u"inside", 100);
    Record ghost = named(image, 16, u"ghost");
    ghost.base = (std::uint64_t{5} << 48) | 28;  // an extension of what record 28 no longer is
    image.set(51, ghost);
    // An extension of a record that has no attribute list: a leftover, or damage.
    image.directory(53, ROOT, u"plain");
    image.file(54, 53, u"kept", 7);
    Record leftover = named(image, ROOT, u"leftover");
    leftover.base = image.ref(53);
    leftover.reparse_tag = JUNCTION;
    image.set(55, leftover);
    image.file(52, ROOT, u"torn", 1);
    image.stored(52)[1022] ^= 0xFF;  // its second block was not written with the first

    tarvok::ScanProgress progress;
    const tarvok::ScanResult result = scan_whole(image, progress);
    const std::string dump = scan_test::dump(result.root);
    for (const char* absent : {"orphan", "stale", "loop-", "in-loop", "self", "truncated", "ghost",
                               "torn", "leftover"}) {
        EXPECT_EQ(dump.find(absent), std::string::npos) << absent << " in\n" << dump;
    }
    EXPECT_EQ(dump.find("[inside]"), dump.rfind("[inside]")) << "a directory entered twice";
    EXPECT_NE(dump.find("[inside]"), std::string::npos);
    EXPECT_EQ(expect_consistent(result.root), progress.files_scanned.load());
    EXPECT_NE(dump.find("D 7 [plain]"), std::string::npos) << "still a directory";
    EXPECT_EQ(result.root.size, 10512260u + 100u + 7u);

    // The folder's own directory torn: nothing of it is scanned, and the scan says so.
    image.stored(16)[510] ^= 0xFF;
    tarvok::ScanProgress again;
    EXPECT_FALSE(scan_image(image, {16, {"docs"}}, "/vol/docs", again));
    const tarvok::ScanResult without_docs = scan_whole(image, again);
    EXPECT_EQ(scan_test::dump(without_docs.root).find("docs"), std::string::npos);
    EXPECT_EQ(without_docs.root.size, 10512260u + 100u + 7u - 13000u);
}

TEST(FileTableScan, ALoopThroughTheFolderEndsAndIsLeftOut) {
    NtfsImage image;
    fill(image);
    image.directory(40, 16, u"down");
    Record docs = named(image, 40, u"docs");  // docs now claims to lie inside its own child
    docs.directory = true;
    image.set(16, docs);
    tarvok::ScanProgress progress;
    EXPECT_FALSE(scan_image(image, {16, {"docs"}}, "/vol/docs", progress));
    const tarvok::ScanResult whole = scan_whole(image, progress);
    EXPECT_EQ(scan_test::dump(whole.root).find("docs"), std::string::npos);
    EXPECT_EQ(expect_consistent(whole.root), progress.files_scanned.load());
}

TEST(FileTableScan, ANameWithAnUnpairedSurrogateLeavesTheFolderToTheWalk) {
    NtfsImage image(64, 2);
    fill(image);
    // Two siblings that read the same once made text, and one the hidden rule would take.
    image.file(34, 16, std::u16string(u"x") + char16_t(0xD800), 1);
    image.file(35, 16, std::u16string(u"x") + char16_t(0xDC00), 1);
    image.file(36, 16, std::u16string(u".") + char16_t(0xD800), 1);
    tarvok::ScanProgress progress;
    const auto docs = scan_image(image, {16, {"docs"}}, "/vol/docs", progress);
    ASSERT_FALSE(docs);
    EXPECT_NE(docs.error().find("not valid UTF-16"), std::string::npos) << docs.error();
    // Elsewhere on the volume they do not matter; a pair that is whole is no such name.
    image.file(37, 20, std::u16string(u"y") + char16_t(0xD83D) + char16_t(0xDE00), 1);
    const auto git = scan_image(image, {20, {".git"}}, "/vol/.git", progress);
    EXPECT_TRUE(git) << (git ? "" : git.error());
}

TEST(FileTableScan, AReadErrorFailsTheScan) {
    NtfsImage image(64, 2);
    fill(image);
    // The table's second extent sits past the first, after a free cluster.
    const std::uint64_t second = (NtfsImage::TABLE_CLUSTER + 8 + 1) * NtfsImage::CLUSTER;
    MemoryVolume volume(image.bytes(), second);
    const auto layout = tarvok::ntfs::locate_table(volume, std::nullopt);
    ASSERT_TRUE(layout) << layout.error();
    tarvok::ScanProgress progress;
    const auto result =
        tarvok::scan_file_table(volume, layout.value(), {NtfsImage::ROOT, {}}, "/vol", progress);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("could not be read"), std::string::npos) << result.error();
}

// Records come in table order, which need not put a directory before what it holds.
TEST(FileTableProgress, CountsWhatIsKnownInsideAndNeverMoreThanTheTree) {
    NtfsImage image(96);
    constexpr std::uint64_t ROOT = NtfsImage::ROOT;
    image.directory(16, ROOT, u"docs");
    image.file(17, 16, u"a", 1);
    image.file(18, 16, u".hidden", 1);
    image.file(19, 60, u"early", 1);  // its directory comes later
    image.directory(60, 16, u"late");
    image.file(61, 60, u"b", 1);

    MemoryVolume volume(image.bytes());
    const auto layout = tarvok::ntfs::locate_table(volume, std::nullopt);
    ASSERT_TRUE(layout);
    tarvok::TableRecords records(layout.value().record_count, 16);
    tarvok::TableReader reader(volume, layout.value());
    std::map<std::uint64_t, std::uint64_t> counts;  // record number -> count once taken
    std::map<std::uint64_t, std::string> paths;
    for (auto chunk = reader.next(); chunk && chunk.value().record_count != 0;
         chunk = reader.next()) {
        for (std::size_t i = 0; i < chunk.value().record_count; ++i) {
            tarvok::ntfs::FileRecord record;
            const auto bytes =
                chunk.value().bytes.subspan(i * NtfsImage::RECORD, NtfsImage::RECORD);
            if (tarvok::ntfs::read_file_record(bytes, record) != tarvok::ntfs::RecordStatus::InUse)
                continue;
            const std::uint64_t number = chunk.value().first_record + i;
            records.take(number, record);
            counts[number] = records.files_inside();
            if (const auto latest = records.latest_directory())
                paths[number] = records.path_inside(*latest, "/d");
        }
    }
    EXPECT_EQ(counts[17], 1u);
    EXPECT_EQ(counts[18], 1u);  // hidden
    EXPECT_EQ(counts[19], 1u);  // not known yet
    EXPECT_EQ(counts[61], 2u);
    EXPECT_EQ(paths[17], "/d");
    EXPECT_EQ(paths[60], "/d/late");

    tarvok::ScanProgress progress;
    const auto tree =
        tarvok::build_table_tree(records, std::vector<std::string>{"docs"}, "/d", progress);
    ASSERT_TRUE(tree) << tree.error();
    EXPECT_EQ(progress.files_scanned.load(), 3u);  // a, late/early, late/b
}

// Chunks hold whole records in table order, however the table lies on the volume.
TEST(FileTableReader, ReadsEveryRecordOnceInOrderAcrossExtents) {
    NtfsImage image(200, 5);
    for (std::uint64_t n = 12; n < 200; ++n) image.file(n, NtfsImage::ROOT, u"f", n);
    MemoryVolume volume(image.bytes());
    const auto layout = tarvok::ntfs::locate_table(volume, std::nullopt);
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout.value().extents.size(), 5u);
    tarvok::TableReader reader(volume, layout.value(), 3 * NtfsImage::CLUSTER);
    std::uint64_t expected = 0;
    for (auto chunk = reader.next(); chunk && chunk.value().record_count != 0;
         chunk = reader.next()) {
        ASSERT_EQ(chunk.value().first_record, expected);
        for (std::size_t i = 0; i < chunk.value().record_count; ++i, ++expected) {
            tarvok::ntfs::FileRecord record;
            const auto bytes =
                chunk.value().bytes.subspan(i * NtfsImage::RECORD, NtfsImage::RECORD);
            ASSERT_EQ(tarvok::ntfs::read_file_record(bytes, record),
                      tarvok::ntfs::RecordStatus::InUse)
                << expected;
            if (expected >= 12) {
                EXPECT_EQ(record.data_size, expected);
            }
        }
    }
    EXPECT_EQ(expected, 200u);
}

}  // namespace
