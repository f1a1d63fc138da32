#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "scan_fixture.hpp"
#include "small_stack.hpp"

namespace {

using scan_test::dump;
using scan_test::make_dir;
using scan_test::make_file;
using scan_test::TempDir;

std::size_t open_handles() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

std::string current_path(tarvok::ScanProgress& progress) {
    const std::lock_guard lock(progress.current_path_mutex);
    return progress.current_path.value_or("<none>");
}

TEST(Scan, BuildsTheExactOrderedTree) {
    TempDir dir;
    make_dir(dir / ".git");
    make_file(dir / ".git/config", 10);
    make_file(dir / ".env", 4);
    make_file(dir / "readme.txt", 5);
    ASSERT_EQ(::link((dir / "readme.txt").c_str(), (dir / "hardlink.txt").c_str()), 0);
    make_dir(dir / "sub");
    make_file(dir / "sub/a", 100);
    make_file(dir / "sub/B", 100);
    make_file(dir / "sub/c", 3);
    make_dir(dir / "empty");
    make_dir(dir / "empty/inner");
    ASSERT_EQ(::symlink("sub", (dir / "link_dir").c_str()), 0);
    ASSERT_EQ(::symlink("readme.txt", (dir / "link_file").c_str()), 0);

    tarvok::ScanProgress progress;
    const tarvok::ScanResult result = scan_test::scan(dir.str(), progress);

    const std::string& p = dir.str();
    const std::string name = tarvok::root_name(p);
    EXPECT_EQ(dump(result.root),
              "D 226 [" + name + "] " + p + "\n" + "  D 203 [sub] " + p + "/sub\n" +
                  "    F 100 [B] " + p + "/sub/B\n" + "    F 100 [a] " + p + "/sub/a\n" +
                  "    F 3 [c] " + p + "/sub/c\n" + "  F 10 [link_file] " + p + "/link_file\n" +
                  "  F 5 [hardlink.txt] " + p + "/hardlink.txt\n" + "  F 5 [readme.txt] " + p +
                  "/readme.txt\n" + "  F 3 [link_dir] " + p + "/link_dir\n" + "  D 0 [empty] " + p +
                  "/empty\n" + "    D 0 [inner] " + p + "/empty/inner\n");
    EXPECT_EQ(progress.files_scanned.load(), 7u);
    EXPECT_EQ(current_path(progress), p + "/sub/c");  // the last entry in walk order
    EXPECT_TRUE(result.skipped_entries.empty());
}

// The path left on screen once a scan ends is its last entry in walk order, wherever in a
// directory's list its subdirectories and files fall.
TEST(Scan, EndsOnTheLastEntryInWalkOrder) {
    struct Case {
        std::vector<std::string> dirs;
        std::vector<std::string> files;
        std::string last;
    };
    const std::vector<Case> cases{
        {{"a", "a/b"}, {"a/x", "c.txt"}, "c.txt"},  // a file after a directory with entries
        {{"b"}, {"a.txt"}, "b"},                    // an empty directory last
        {{"b", "b/c"}, {"a.txt"}, "b/c"},           // an empty directory last, one level down
        {{"a", "b"}, {"a/x", "b/y", "c"}, "c"},     // a file after two directories
        {{"b", "b/d"}, {"a", "b/c", "b/d/e"}, "b/d/e"},
        {{"d"}, {"a", "d/x", "d/y", "d/z"}, "d/z"},  // files alone: z, the largest, comes first
    };
    for (const Case& c : cases) {
        TempDir dir;
        for (const std::string& d : c.dirs) make_dir(dir / d);
        for (std::size_t i = 0; i < c.files.size(); ++i) make_file(dir / c.files[i], i + 1);
        for (const unsigned threads : {1u, 2u}) {
            tarvok::ScanProgress progress;
            scan_test::scan(dir.str(), progress, threads);
            EXPECT_EQ(current_path(progress), dir.str() + "/" + c.last)
                << c.last << ", " << threads << " threads";
        }
    }
}

TEST(Scan, KeepsOddNamesAndMergesNamesThatReadTheSame) {
    TempDir dir;
    make_file(dir / "new\nline", 1);
    make_file(dir / "tab\tname", 2);
    make_file(dir / "comma,\"quote\"", 3);
    make_file(dir / "\xff\xfe", 4);
    make_dir(dir / ".\xff");  // not valid text, so not hidden
    make_file(dir / ".\xff/in", 6);
    make_dir(dir / "x\xff");  // a directory and a file that both read "x\uFFFD"
    make_file(dir / "x\xff/z", 7);
    make_file(dir / "x\xfe", 8);
    make_dir(dir / "y\xfe");  // the same, directory first
    make_file(dir / "y\xfe/w", 2);
    make_file(dir / "y\xff", 9);

    const tarvok::ScanResult result = scan_test::scan(dir.str());

    EXPECT_EQ(dump(result.root), dump(scan_test::reference_scan(dir.str())));
    std::vector<std::string> names;
    for (const tarvok::FileNode& child : result.root.children) names.push_back(child.name);
    const std::vector<std::string> expected{"y\uFFFD",      "x\uFFFD",         ".\uFFFD",
                                            "\uFFFD\uFFFD", "comma,\"quote\"", "tab\tname",
                                            "new\nline"};
    EXPECT_EQ(names, expected);
    const tarvok::FileNode& y = result.root.children[0];
    EXPECT_FALSE(y.is_dir);  // the file came last and keeps its own length
    EXPECT_EQ(y.size, 9u);
    ASSERT_EQ(y.children.size(), 1u);
    const tarvok::FileNode& x = result.root.children[1];
    EXPECT_TRUE(x.is_dir);
    EXPECT_EQ(x.size, 7u);
    ASSERT_EQ(x.children.size(), 1u);
    EXPECT_EQ(x.children[0].path_text(), dir.str() + "/x\uFFFD/z");
}

// Directories are measured and ordered as they are left, except where a later entry can still
// merge into them: a merge deep below plainly named directories must leave the same tree as
// measuring everything at the end.
TEST(Scan, MergesBelowPlainDirectoriesGiveTheSameTreeAsMeasuringAtTheEnd) {
    TempDir dir;
    make_dir(dir / "plain");
    make_dir(dir / "plain/deep");
    make_file(dir / "plain/deep/m\xfe", 3);  // a file, then a directory of the same text
    make_dir(dir / "plain/deep/m\xff");
    make_file(dir / "plain/deep/m\xff/inner", 50);
    make_dir(dir / "plain/deep/n\xfe");  // a directory, then a file of the same text
    make_file(dir / "plain/deep/n\xfe/inner", 40);
    make_file(dir / "plain/deep/n\xff", 7);
    make_file(dir / "plain/deep/small", 10);
    make_file(dir / "plain/other", 20);
    make_dir(dir / "settled");
    make_file(dir / "settled/a", 1);
    make_file(dir / "settled/b", 2);

    const tarvok::ScanResult result = scan_test::scan(dir.str());

    EXPECT_EQ(dump(result.root), dump(scan_test::reference_scan(dir.str())));
    // m ends a directory (50), n a file keeping its own length (7): "plain" holds
    // 50 + 7 + 10 + 20.
    const tarvok::FileNode& plain = result.root.children[0];
    EXPECT_EQ(plain.name, "plain");
    EXPECT_EQ(plain.size, 87u);
}

// Names of 128 bytes and more are stored with a longer header than the listing's own, and
// outgrow the room set aside for a directory's names, the more so when made text; a directory
// copied out of the result, as navigation does, keeps its whole subtree after the result is
// gone.
TEST(Scan, LongNamesAndADirectoryCopiedOutOfTheResult) {
    TempDir dir;
    make_dir(dir / "long");
    for (int i = 0; i < 40; ++i) {
        const auto length = static_cast<std::size_t>(i % 2 ? 200 : 127 + i % 3);
        const std::string name =
            std::string(length, static_cast<char>('a' + i % 26)) + std::to_string(i);
        make_file(dir / ("long/" + name), static_cast<std::uint64_t>(i % 4));
    }
    make_dir(dir / "long/" + std::string(255, 'z'));
    make_file(dir / "long/" + std::string(255, 'z') + "/inner", 9);
    // Two names that each read as 255 replacement characters, three bytes apiece: a directory,
    // then a file that merges into it.
    make_dir(dir / "long/" + std::string(255, '\xFE'));
    make_file(dir / "long/" + std::string(255, '\xFE') + "/inner", 5);
    make_file(dir / "long/" + std::string(255, '\xFF'), 6);
    const std::string expected = dump(scan_test::reference_scan(dir / "long"));

    tarvok::FileNode copy;
    {
        tarvok::ScanResult result = scan_test::scan(dir.path());
        ASSERT_EQ(result.root.children.size(), 1u);
        copy = result.root.children[0];
    }
    // The copy's own path is the one the reference was scanned from.
    EXPECT_EQ(dump(copy), expected);
}

// The listing takes a name's length from where its record ends: every length a record can pad
// differently, the shortest ones whose last 8 bytes reach back into the record's header, and
// the longest a name can be.
TEST(Scan, NamesOfEveryLengthKeepTheirBytes) {
    TempDir dir;
    for (std::size_t length = 1; length <= 24; ++length) {
        make_file(dir / std::string(length, static_cast<char>('a' + length)), length);
        std::string subdirectory = "d";
        make_dir(dir / subdirectory.append(length, '\xE9'));
    }
    for (std::size_t length = 248; length <= 255; ++length)
        make_file(dir / std::string(length, static_cast<char>('A' + length % 26)), length);
    EXPECT_EQ(dump(scan_test::scan(dir.path()).root), dump(scan_test::reference_scan(dir.str())));
}

struct RootCase {
    const char* label;
    const char* scanned;  // relative to the fixture
    const char* expected;
};

class ScanRoot : public ::testing::TestWithParam<RootCase> {};

TEST_P(ScanRoot, TreatsTheRootAsDocumented) {
    TempDir dir;
    make_dir(dir / "top");
    make_file(dir / "top/a.txt", 3);
    make_dir(dir / ".dot");
    make_file(dir / ".dot/b.txt", 4);
    make_file(dir / "plain.txt", 5);
    ASSERT_EQ(::symlink("top", (dir / "to_top").c_str()), 0);

    const std::string root = dir / GetParam().scanned;
    const tarvok::ScanResult result = scan_test::scan(root);
    std::string expected = GetParam().expected;
    for (std::size_t at; (at = expected.find('@')) != std::string::npos;) {
        expected.replace(at, 1, dir.str());
    }
    EXPECT_EQ(dump(result.root), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScanRoot,
    ::testing::Values(
        RootCase{"trailing_separator", "top/", "D 3 [top] @/top/\n  F 3 [a.txt] @/top/a.txt\n"},
        RootCase{"hidden_root", ".dot", "D 4 [.dot] @/.dot\n  F 4 [b.txt] @/.dot/b.txt\n"},
        RootCase{"link_to_folder", "to_top",
                 "D 3 [to_top] @/to_top\n  F 3 [a.txt] @/to_top/a.txt\n"},
        RootCase{"a_file", "plain.txt", "D 0 [plain.txt] @/plain.txt\n"},
        RootCase{"missing", "gone", "D 0 [gone] @/gone\n"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

TEST(Scan, WalksAChainOfTenThousandDirectories) {
    constexpr int DEPTH = 10000;
    TempDir dir;
    int fd = ::open(dir.str().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < DEPTH && fd >= 0; ++i) {
        ::mkdirat(fd, "d", 0755);
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    ASSERT_GE(fd, 0);
    const int leaf = ::openat(fd, "leaf", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_EQ(::ftruncate(leaf, 7), 0);
    ::close(leaf);
    ::close(fd);

    // A directory is let go as soon as its subdirectory is open, so a chain holds only a few
    // at a time whatever its depth: counted while the scan runs. Each walking thread may also
    // hold a few that wait to be closed together.
    const std::size_t handles_before = open_handles();
    std::atomic<bool> scanning{true};
    std::size_t most_open = handles_before;
    std::thread sampler([&] {
        while (scanning.load()) most_open = std::max(most_open, open_handles());
    });
    // Scanned, walked, copied and destroyed on a stack far too small for recursion that follows
    // the depth of the tree.
    tarvok::ScanProgress progress;
    const bool ran = tarvok::testing::run_on_small_stack([&] {
        tarvok::ScanResult result = scan_test::scan(dir.str(), progress, 2);
        const tarvok::FileNode copy = result.root;
        result = {};
        const tarvok::FileNode* node = &copy;
        int depth = 0;
        while (!node->children.empty()) {
            ASSERT_EQ(node->children.size(), 1u);
            EXPECT_EQ(node->size, 7u);
            node = &node->children[0];
            ++depth;
        }
        EXPECT_EQ(depth, DEPTH + 1);
        EXPECT_EQ(node->name, "leaf");
        EXPECT_EQ(node->path_text().size(), dir.str().size() + 2 * DEPTH + 5);
    });
    scanning = false;
    sampler.join();
    ASSERT_TRUE(ran);
    EXPECT_LT(most_open, handles_before + 32);
    EXPECT_EQ(open_handles(), handles_before);
    EXPECT_EQ(progress.files_scanned.load(), 1u);
}

// A deterministic tree with one wide directory (several metadata chunks) and nested ones;
// returns the number of files that count.
std::uint64_t make_generated_tree(const TempDir& dir) {
    std::uint64_t files = 0;
    make_dir(dir / "wide");
    for (int i = 0; i < 1500; ++i) {
        const std::string name = dir / ("wide/f" + std::to_string(i * 7919 % 1500));
        if (i % 100 == 0) {
            make_dir(name);
            make_file(name + "/inner", static_cast<std::uint64_t>(i));
        } else {
            make_file(name, static_cast<std::uint64_t>(i % 13));
        }
        ++files;
    }
    for (int a = 0; a < 12; ++a) {
        std::string level1_name = "d";
        level1_name += std::to_string(a);
        const std::string level1 = dir / level1_name;
        make_dir(level1);
        for (int b = 0; b < 6; ++b) {
            const std::string level2 = level1 + "/e" + std::to_string(b);
            make_dir(level2);
            for (int f = 0; f < 5 + a + b; ++f) {
                make_file(level2 + "/n" + std::to_string(f), static_cast<std::uint64_t>(f * a));
                ++files;
            }
        }
        make_file(level1 + "/.hidden", 999);
    }
    // Files alone in several chunks, many of one size, their names alike well past 8 bytes.
    make_dir(dir / "zflat");
    for (int i = 0; i < 700; ++i) {
        make_file(dir / ("zflat/same-prefix-" + std::to_string(i * 37 % 700)),
                  static_cast<std::uint64_t>(i % 7));
        ++files;
    }
    return files;
}

TEST(Scan, ParallelScansMatchOneThreadAndTheInsertOperations) {
    TempDir dir;
    const std::uint64_t files = make_generated_tree(dir);
    const std::string expected = dump(scan_test::reference_scan(dir.str()));
    const std::size_t handles_before = open_handles();
    for (const unsigned threads : {1u, 2u, 8u}) {
        tarvok::ScanProgress progress;
        const tarvok::ScanResult result = scan_test::scan(dir.str(), progress, threads);
        EXPECT_EQ(dump(result.root), expected) << threads << " threads";
        EXPECT_EQ(progress.files_scanned.load(), files) << threads << " threads";
        EXPECT_EQ(current_path(progress), dir.str() + "/zflat/same-prefix-99");
    }
    EXPECT_EQ(open_handles(), handles_before);
}

}  // namespace
