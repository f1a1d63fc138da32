#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "scan_fixture.hpp"
#include "slow_mount.hpp"
#include "system/storage_below.hpp"
#include "walk/dir_walker.hpp"
#include "walk/reader_count.hpp"
#include "walk/tree_build.hpp"

namespace {

using scan_test::dump;
using scan_test::make_dir;
using scan_test::make_file;
using scan_test::SlowMount;
using scan_test::TempDir;

// Long enough that every call sleeps in the kernel, short enough for a quick test.
constexpr std::chrono::microseconds DELAY{200};

// A folder with a source tree and an empty mount point beside it.
struct SlowFixture {
    SlowFixture() {
        make_dir(source);
        make_dir(mount_point);
    }
    TempDir dir;
    std::string source = dir / "source";
    std::string mount_point = dir / "mnt";
};

// Every kind of entry the walk treats apart: a directory of several chunks, one of files alone,
// nested and empty directories, hidden entries, links, and names that are not text, two of
// which read the same.
void make_varied_tree(const std::string& root) {
    make_dir(root + "/wide");
    for (int i = 0; i < 600; ++i) {
        const std::string name = root + "/wide/f" + std::to_string(i * 7919 % 600);
        if (i % 150 == 0) {
            make_dir(name);
            make_file(name + "/inner", static_cast<std::uint64_t>(i));
        } else {
            make_file(name, static_cast<std::uint64_t>(i % 17));
        }
    }
    for (int a = 0; a < 6; ++a) {
        const std::string level1 = root + "/d" + std::to_string(a);
        make_dir(level1);
        make_file(level1 + "/.hidden", 999);
        for (int b = 0; b < 4; ++b) {
            const std::string level2 = level1 + "/e" + std::to_string(b);
            make_dir(level2);
            for (int f = 0; f < 3 + a + b; ++f)
                make_file(level2 + "/n" + std::to_string(f), static_cast<std::uint64_t>(f * a));
        }
    }
    make_dir(root + "/empty");
    make_dir(root + "/.git");
    make_file(root + "/.git/config", 5);
    make_file(root + "/x\xfe", 8);
    make_dir(root + "/x\xff");
    make_file(root + "/x\xff/z", 7);
    ::symlink("wide", (root + "/link").c_str());
}

// `text` with every `root` in it written as "@".
std::string with_root_as_at(const std::string& text, const std::string& root) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(root, from)) != std::string::npos; from = at + root.size())
        out.append(text, from, at - from).append("@");
    return out.append(text, from);
}

// What the window shows of a scan: the tree, the count and the path left on screen, written
// relative to the scanned folder so that two folders can be compared.
std::string seen(const std::string& root, unsigned threads) {
    tarvok::ScanProgress progress;
    const tarvok::ScanResult result = scan_test::scan(root, progress, threads);
    const std::string tree = dump(result.root);
    const std::size_t name_end = tree.find("] ");
    std::string text = "[root" + with_root_as_at(tree.substr(name_end), root);
    const std::lock_guard lock(progress.current_path_mutex);
    return text + "files " + std::to_string(progress.files_scanned.load()) + ", skipped " +
           std::to_string(result.skipped_entries.size()) + ", last " +
           with_root_as_at(progress.current_path.value_or("<none>"), root) + "\n";
}

TEST(ScanSlowStorage, GivesTheTreeOrderAndProgressOfTheDirectScan) {
    SlowFixture fixture;
    make_varied_tree(fixture.source);
    const SlowMount slow(fixture.source, fixture.mount_point, DELAY);
    if (!slow.mounted()) GTEST_SKIP() << slow.why_not();

    const std::string expected = seen(fixture.source, 1);
    // One walker, and as many as the slow storage lets the pool grow to.
    for (const unsigned threads : {1u, 0u})
        EXPECT_EQ(seen(fixture.mount_point, threads), expected) << threads << " threads";
}

// How many pool threads a walk of `root` started, from one, where the pool may grow as a scan's.
std::size_t threads_started(const std::string& root) {
    tarvok::ScanProgress progress;
    tarvok::ScanResult result{tarvok::make_root(root), {}};
    tarvok::WalkSettings settings = tarvok::walk_settings(root, {});
    settings.first = 1;
    tarvok::DirWalker walker(root, std::move(settings), progress);
    tarvok::TreeBuild(walker, progress, result, root).run();
    return walker.threads_started();
}

TEST(ScanSlowStorage, ThePoolGrowsOnlyWhileCallsWait) {
    SlowFixture fixture;
    make_varied_tree(fixture.source);
    const SlowMount slow(fixture.source, fixture.mount_point, DELAY);
    if (!slow.mounted()) GTEST_SKIP() << slow.why_not();

    // A busy machine can stall a cached call now and then (a sanitizer's own work, another
    // process holding a lock), so of three walks of the cached tree at least one must stay at
    // one thread; a pool that grew for cached calls would grow in all three.
    std::size_t fewest = SIZE_MAX;
    for (int walk = 0; walk < 3; ++walk) fewest = std::min(fewest, threads_started(fixture.source));
    EXPECT_EQ(fewest, 1u) << "answered from the caches";
    EXPECT_GT(threads_started(fixture.mount_point), 4u) << "every call waits";
}

// A local disk's calls cost the processors even while they wait, so its bound counts them; a
// file system served by a process costs them little, so a walk on one processor may still
// keep many of its calls waiting.
TEST(ScanSlowStorage, OnlyALocalDisksReadersAreBoundedByTheProcessors) {
    SlowFixture fixture;
    if (!tarvok::storage_below(fixture.source).local)
        GTEST_SKIP() << "no local disk under the test";
    const SlowMount slow(fixture.source, fixture.mount_point, DELAY);
    if (!slow.mounted()) GTEST_SKIP() << slow.why_not();

    ASSERT_FALSE(tarvok::storage_below(fixture.mount_point).local);
    const unsigned local = tarvok::most_readers(true, 1);
    const unsigned served = tarvok::most_readers(false, 1);

    EXPECT_EQ(local, tarvok::LOCAL_READERS_PER_PROCESSOR);
    EXPECT_GT(served, 4 * tarvok::LOCAL_READERS_PER_PROCESSOR);
}

}  // namespace
