#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "scan_fixture.hpp"
#include "slow_mount.hpp"

namespace {

using scan_test::dump;
using scan_test::make_dir;
using scan_test::make_file;
using scan_test::SlowMount;
using scan_test::TempDir;
using namespace std::chrono_literals;

// The walk gives a directory up after GIVE_UP without an answer; the storage's hung calls
// return well after that, so that nothing here hangs on a slow machine, and long after any
// call of a machine that is merely busy.
constexpr std::chrono::milliseconds GIVE_UP = 2s;
constexpr std::chrono::milliseconds HANG = 3 * GIVE_UP;
constexpr tarvok::WaitLimits WAITS{100ms, GIVE_UP};

// A tree served through a file system on which every call through a name "hang" hangs: the
// directory b/hang cannot even be opened, and in c the file named so cannot be read.
struct HungFixture {
    HungFixture() {
        make_dir(source);
        make_dir(mount_point);
        make_dir(source + "/a");
        make_file(source + "/a/x.txt", 3);
        make_dir(source + "/b");
        make_dir(source + "/b/hang");
        make_file(source + "/b/hang/inner.txt", 9);
        make_file(source + "/b/w.txt", 2);
        make_dir(source + "/c");
        make_file(source + "/c/hang", 5);
        make_file(source + "/c/y.txt", 4);
        make_dir(source + "/d");
        make_file(source + "/d/z.txt", 6);
    }
    TempDir dir;
    std::string source = dir / "source";
    std::string mount_point = dir / "mnt";
};

TEST(ScanHungStorage, GivesUpADirectoryWhoseCallDoesNotReturnAndGoesOn) {
    HungFixture fixture;
    const SlowMount slow(fixture.source, fixture.mount_point, 0us, HANG);
    if (!slow.mounted()) GTEST_SKIP() << slow.why_not();

    tarvok::ScanProgress progress;
    auto scanned = tarvok::scan_directory(fixture.mount_point, progress, {0, WAITS});
    ASSERT_TRUE(scanned);
    const tarvok::ScanResult& result = scanned.value();
    const std::string& m = fixture.mount_point;
    EXPECT_EQ(dump(result.root), "D 11 [mnt] " + m + "\n" +                   //
                                     "  D 6 [d] " + m + "/d\n" +              //
                                     "    F 6 [z.txt] " + m + "/d/z.txt\n" +  //
                                     "  D 3 [a] " + m + "/a\n" +              //
                                     "    F 3 [x.txt] " + m + "/a/x.txt\n" +  //
                                     "  D 2 [b] " + m + "/b\n" +              //
                                     "    F 2 [w.txt] " + m + "/b/w.txt\n" +  //
                                     "    D 0 [hang] " + m + "/b/hang\n" +    //
                                     "  D 0 [c] " + m + "/c\n");
    ASSERT_EQ(result.skipped_entries.size(), 2u);
    EXPECT_EQ(result.skipped_entries[0].error_text,
              m + "/b/hang: The storage did not answer within 2 s");
    EXPECT_EQ(result.skipped_entries[0].path, m + "/b/hang");
    EXPECT_EQ(result.skipped_entries[1].error_text,
              m + "/c: The storage did not answer within 2 s");
    EXPECT_EQ(result.skipped_entries[1].path, m + "/c");
}

TEST(ScanHungStorage, AStartFolderThatDoesNotAnswerIsGivenUpToo) {
    HungFixture fixture;
    const SlowMount slow(fixture.source, fixture.mount_point, 0us, HANG);
    if (!slow.mounted()) GTEST_SKIP() << slow.why_not();

    const std::string root = fixture.mount_point + "/b/hang";
    tarvok::ScanProgress progress;
    auto scanned = tarvok::scan_directory(root, progress, {0, WAITS});
    ASSERT_TRUE(scanned);
    EXPECT_EQ(dump(scanned.value().root), "D 0 [hang] " + root + "\n");
    ASSERT_EQ(scanned.value().skipped_entries.size(), 1u);
    EXPECT_EQ(scanned.value().skipped_entries[0].path, root);
}

// While the walk waits on one directory, the screen shows that directory, not whatever was read
// last elsewhere.
TEST(ScanHungStorage, ShowsTheDirectoryWaitedOnAsTheCurrentPath) {
    HungFixture fixture;
    const SlowMount slow(fixture.source, fixture.mount_point, 0us, HANG);
    if (!slow.mounted()) GTEST_SKIP() << slow.why_not();

    tarvok::ScanProgress progress;
    std::thread scan([&] {
        static_cast<void>(tarvok::scan_directory(fixture.mount_point, progress, {0, WAITS}));
    });
    const std::string waited_on = fixture.mount_point + "/b/hang";
    bool shown = false;
    // Until it shows, or the walk gave the directory up and went on.
    for (int poll = 0; poll < 1000 && !shown; ++poll) {
        {
            const std::lock_guard lock(progress.current_path_mutex);
            shown = progress.current_path == waited_on;
        }
        if (!shown) std::this_thread::sleep_for(2ms);
    }
    scan.join();
    EXPECT_TRUE(shown) << "the screen never showed " << waited_on;
}

}  // namespace
