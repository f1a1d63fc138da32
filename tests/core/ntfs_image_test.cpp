// Real NTFS volumes made by mkntfs and filled through ntfs-3g: the tree read from the file table
// must be the tree a walk of the mounted volume gives, for every kind of entry NTFS has.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/utf8.hpp"
#include "ntfs/file_record.hpp"
#include "ntfs/table_location.hpp"
#include "ntfs_image.hpp"
#include "ntfs_mount.hpp"
#include "scan_fixture.hpp"
#include "volume/table_scan.hpp"

namespace {

using tarvok::testing::MemoryVolume;
using tarvok::testing::NtfsMount;
using tarvok::testing::TempDir;

// What the table gives a link that the mount shows as a symbolic link: its own length on NTFS.
using LinkSizes = std::map<std::string, std::uint64_t>;

// Appended rather than added with +, which GCC 12 warns of wrongly when inlined.
std::string numbered(std::string name, int i) {
    name += std::to_string(10000 + i);
    return name;
}

void write_file(const std::string& path, std::uint64_t size, char fill = 'x') {
    std::ofstream out(path, std::ios::binary);
    const std::string block(4096, fill);
    for (std::uint64_t left = size; left > 0;) {
        const std::uint64_t piece = std::min<std::uint64_t>(left, block.size());
        out.write(block.data(), static_cast<std::streamsize>(piece));
        left -= piece;
    }
}

void make_dir(const std::string& path) {
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path;
}

// The reparse data ntfs-3g takes as an attribute: a tag, the data's length, then the data.
std::string reparse_data(std::uint32_t tag, const std::u16string& target, bool junction) {
    std::string body;
    const auto put16 = [&body](std::size_t v) {
        body.push_back(static_cast<char>(v & 0xFF));
        body.push_back(static_cast<char>(v >> 8));
    };
    const std::size_t bytes = 2 * target.size();
    const std::size_t terminator = junction ? 2 : 0;
    put16(0);                                     // substitute name's offset
    put16(bytes);                                 // and length
    put16(bytes + terminator);                    // print name's offset
    put16(bytes);                                 // and length
    if (!junction) body.append("\x01\0\0\0", 4);  // a relative symbolic link
    for (int name = 0; name < 2; ++name) {
        for (const char16_t c : target) put16(c);
        if (junction) put16(0);
    }
    std::string data;
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>((tag >> (8 * i)) & 0xFF));
    data.push_back(static_cast<char>(body.size() & 0xFF));
    data.push_back(static_cast<char>(body.size() >> 8));
    data.append(2, '\0');
    return data + body;
}

void set_attribute(const std::string& path, const char* name, const std::string& value) {
    ASSERT_EQ(::setxattr(path.c_str(), name, value.data(), value.size(), 0), 0)
        << path << " " << name << ": " << std::strerror(errno);
}

// Everything NTFS can say of an entry, below data/; returns the links' sizes on NTFS.
LinkSizes fill_everything(const NtfsMount& volume) {
    const std::string data = volume / "data";
    make_dir(data);
    make_dir(data + "/docs");
    write_file(data + "/docs/report.pdf", 4000);
    write_file(data + "/Zeta.txt", 1000);
    write_file(data + "/alpha.txt", 1000);
    make_dir(data + "/void");
    make_dir(data + "/wide");  // thousands of entries: an index of many blocks
    for (int i = 0; i < 3000; ++i) {
        write_file(data + "/wide/" + numbered("f", i), static_cast<std::uint64_t>(i * 37 % 3001));
    }
    // Hard links, in several directories, and one file of forty links, whose names overflow
    // its record into extension records through an attribute list.
    make_dir(data + "/links");
    make_dir(data + "/links/sub");
    write_file(data + "/links/original.bin", 5000);
    ::link((data + "/links/original.bin").c_str(), (data + "/links/sub/hard-1").c_str());
    ::link((data + "/links/original.bin").c_str(), (data + "/hard-2").c_str());
    make_dir(data + "/crowd");
    write_file(data + "/crowd/member", 3000);
    for (int i = 0; i < 40; ++i) {
        const std::string name =
            data + "/crowd/" + numbered("hard-link-with-a-rather-long-name-", i);
        ::link((data + "/crowd/member").c_str(), name.c_str());
    }
    // Long and Unicode names, two with 8.3 aliases beside them.
    write_file(data + "/" + std::string(251, 'n') + ".txt", 77);
    make_dir(data + "/\xE5\x86\x99\xE7\x9C\x9F");  // CJK
    write_file(data + "/\xE5\x86\x99\xE7\x9C\x9F/\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82.pdf",
               2500);
    write_file(data + "/\xF0\x9F\x98\x80 smile.txt", 1234);  // beyond the BMP
    write_file(data + "/caf\xC3\xA9", 321);
    write_file(data + "/Long File Name.txt", 600);
    set_attribute(data + "/Long File Name.txt", "system.ntfs_dos_name", "LONGFI~1.TXT");
    make_dir(data + "/Program Files");
    set_attribute(data + "/Program Files", "system.ntfs_dos_name", "PROGRA~1");
    write_file(data + "/Program Files/app.exe", 40000);
    // Sparse and compressed data: the table gives their length, not what they take on disk.
    {
        const int fd = ::open((data + "/sparse.bin").c_str(), O_WRONLY | O_CREAT, 0644);
        EXPECT_EQ(::pwrite(fd, "x", 1, 32 << 20), 1);
        ::close(fd);
    }
    make_dir(data + "/packed");
    set_attribute(data + "/packed", "system.ntfs_attrib", std::string("\x10\x08\0\0", 4));
    write_file(data + "/packed/text.txt", 200000, 'a');
    // Alternate data streams are no part of a file's length; sixty overflow into a list.
    write_file(data + "/streams.bin", 100);
    for (int i = 0; i < 60; ++i) write_file(data + "/streams.bin:" + numbered("s", i), 50);
    // Links: ntfs-3g's own kind (a system file holding the target), a symbolic link and a
    // junction as reparse points. Each is a file of its own length, never followed.
    LinkSizes links;
    EXPECT_EQ(::symlink("links/original.bin", (data + "/interix-link").c_str()), 0);
    links["interix-link"] = 8 + 2 * std::string("links/original.bin").size();
    write_file(data + "/symlink", 0);
    set_attribute(data + "/symlink", "system.ntfs_reparse_data",
                  reparse_data(0xA000000C, u"docs", false));
    links["symlink"] = 0;
    make_dir(data + "/junction");
    set_attribute(data + "/junction", "system.ntfs_reparse_data",
                  reparse_data(0xA0000003, u"\\??\\C:\\data\\docs", true));
    links["junction"] = 0;
    // Hidden entries, and all below them, are left out.
    write_file(data + "/.hidden", 9999);
    make_dir(data + "/.git");
    write_file(data + "/.git/objects", 5000);
    return links;
}

// The walk of a mounted folder, one directory at a time with readdir and lstat, put together
// with the public insert operations; a symbolic link gets the length NTFS keeps for it.
void reference_walk(tarvok::FileNode& root, const std::string& base, const std::string& relative,
                    const LinkSizes& links) {
    DIR* dir = ::opendir(relative.empty() ? base.c_str() : (base + "/" + relative).c_str());
    ASSERT_NE(dir, nullptr) << relative;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());  // the walk's order, which equal sizes keep
    for (const std::string& name : names) {
        const std::string rel = relative.empty() ? name : relative + "/" + name;
        struct stat st {};
        ASSERT_EQ(::lstat((base + "/" + rel).c_str(), &st), 0) << rel;
        if (S_ISDIR(st.st_mode)) {
            tarvok::insert_dir(root, rel);
            reference_walk(root, base, rel, links);
        } else if (S_ISLNK(st.st_mode)) {
            ASSERT_EQ(links.count(rel), 1u) << "a link the test did not make: " << rel;
            tarvok::insert_file(root, rel, links.at(rel));
        } else {
            tarvok::insert_file(root, rel, static_cast<std::uint64_t>(st.st_size));
        }
    }
}

std::string reference_dump(const std::string& folder, const LinkSizes& links) {
    tarvok::FileNode root = tarvok::make_root(folder);
    reference_walk(root, folder, "", links);
    tarvok::compute_sizes(root);
    tarvok::sort_by_size(root);
    return scan_test::dump(root);
}

std::uint64_t record_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_ino;  // ntfs-3g numbers its inodes by their records
}

std::uint64_t files_in(const std::string& dump) {
    std::uint64_t files = 0;
    for (std::size_t at = 0; at < dump.size(); at = dump.find('\n', at) + 1) {
        files += dump[dump.find_first_not_of(' ', at)] == 'F';
    }
    return files;
}

struct TableScan {
    std::string dump;
    std::uint64_t files = 0;
};

TableScan scan_table(const std::vector<std::uint8_t>& image, const tarvok::TableFolder& folder,
                     const std::string& root_path) {
    MemoryVolume volume(image);
    const auto layout = tarvok::ntfs::locate_table(volume, std::nullopt);
    EXPECT_TRUE(layout) << (layout ? "" : layout.error());
    if (!layout) return {};
    tarvok::ScanProgress progress;
    const auto result =
        tarvok::scan_file_table(volume, layout.value(), folder, root_path, progress);
    EXPECT_TRUE(result) << (result ? "" : result.error());
    if (!result) return {};
    return {scan_test::dump(result.value().root), progress.files_scanned.load()};
}

// What the volume's records hold, so the test knows the image has what it means to test.
struct Census {
    std::size_t dos_names = 0;
    std::size_t attribute_lists = 0;
    std::size_t extension_records = 0;
};

Census count_records(std::vector<std::uint8_t> image) {
    MemoryVolume volume(image);
    const auto layout = tarvok::ntfs::locate_table(volume, std::nullopt);
    Census census;
    if (!layout) return census;
    std::uint64_t record = 0;
    std::vector<std::uint8_t> bytes(layout.value().geometry.bytes_per_record);
    for (const tarvok::ntfs::ByteExtent& extent : layout.value().extents) {
        for (std::uint64_t at = 0;
             at + bytes.size() <= extent.length && record < layout.value().record_count;
             at += bytes.size(), ++record) {
            std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(extent.offset + at),
                        bytes.size(), bytes.begin());
            tarvok::ntfs::FileRecord parsed;
            if (tarvok::ntfs::read_file_record(bytes, parsed) !=
                    tarvok::ntfs::RecordStatus::InUse ||
                record < tarvok::ntfs::FIRST_USER_RECORD) {
                continue;
            }
            census.attribute_lists += parsed.has_attribute_list;
            census.extension_records += parsed.base != 0;
            for (std::size_t i = 0; i < parsed.name_count; ++i)
                census.dos_names += parsed.names[i].name_space == tarvok::ntfs::NameSpace::Dos;
        }
    }
    return census;
}

class NtfsImages : public ::testing::Test {
protected:
    void SetUp() override {
        if (const auto why = NtfsMount::unavailable()) GTEST_SKIP() << *why;
    }
};

TEST_F(NtfsImages, EveryKindOfEntryAsTheWalkOfTheMountedVolumeSeesIt) {
    TempDir dir;
    NtfsMount volume(dir, 96, 4096);
    if (!volume.ok()) GTEST_SKIP() << "this machine cannot mount an ntfs-3g volume";
    const LinkSizes links = fill_everything(volume);
    ASSERT_TRUE(volume.remount_read_only());

    const std::string data = volume / "data";
    const std::string expected_data = reference_dump(data, links);
    const std::string expected_wide = reference_dump(data + "/wide", {});
    LinkSizes from_root;
    for (const auto& [path, size] : links) from_root["data/" + path] = size;
    const std::string expected_volume = reference_dump(volume.mount_point(), from_root);
    const std::uint64_t data_record = record_of(data);
    const std::uint64_t wide_record = record_of(data + "/wide");
    ASSERT_TRUE(volume.unmount());
    const std::vector<std::uint8_t> image = volume.bytes();

    const Census census = count_records(image);
    EXPECT_GE(census.dos_names, 2u) << "the 8.3 aliases";
    EXPECT_GE(census.attribute_lists, 2u) << "the crowd of links and the crowd of streams";
    EXPECT_GE(census.extension_records, 2u);

    const TableScan whole =
        scan_table(image, {tarvok::ntfs::ROOT_RECORD, {}}, volume.mount_point());
    EXPECT_EQ(whole.dump, expected_volume);
    const TableScan folder = scan_table(image, {data_record, {"data"}}, data);
    EXPECT_EQ(folder.dump, expected_data);
    EXPECT_EQ(folder.files, files_in(expected_data));
    const TableScan wide = scan_table(image, {wide_record, {"data", "wide"}}, data + "/wide");
    EXPECT_EQ(wide.dump, expected_wide);
    EXPECT_EQ(wide.files, 3000u);
}

// A table grown while the volume was full, in hundreds of pieces of one and two clusters of
// 512 bytes, so that records straddle pieces and the table's own record needs an extension.
TEST_F(NtfsImages, AFragmentedTableReadThroughItsAttributeList) {
    TempDir dir;
    NtfsMount volume(dir, 12, 512);
    if (!volume.ok()) GTEST_SKIP() << "this machine cannot mount an ntfs-3g volume";
    int made = 0;
    for (;; ++made) {
        const std::string path = volume / numbered("f", made);
        std::ofstream out(path, std::ios::binary);
        out << std::string(1024, 'f');
        out.close();
        if (!out) break;
    }
    for (int i = 0; i < made; i += 2) ::unlink((volume / numbered("f", i)).c_str());
    make_dir(volume / "many");
    for (int i = 0; i < 4000; ++i) {
        const int fd = ::open((volume / numbered("many/e", i)).c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0) break;  // the volume is full again
        ::close(fd);
    }
    ASSERT_TRUE(volume.remount_read_only());
    const std::string expected = reference_dump(volume.mount_point(), {});
    ASSERT_TRUE(volume.unmount());
    const std::vector<std::uint8_t> image = volume.bytes();

    MemoryVolume bytes(image);
    const auto layout = tarvok::ntfs::locate_table(bytes, std::nullopt);
    ASSERT_TRUE(layout) << layout.error();
    EXPECT_GT(layout.value().extents.size(), 100u);
    EXPECT_GE(layout.value().extension_records, 1u);
    const TableScan whole =
        scan_table(image, {tarvok::ntfs::ROOT_RECORD, {}}, volume.mount_point());
    EXPECT_EQ(whole.dump, expected);
}

}  // namespace
