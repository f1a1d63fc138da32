#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "scan_fixture.hpp"
#include "system/handle_batch_linux.hpp"
#include "walk/dir_walker.hpp"

namespace {

using scan_test::make_dir;
using scan_test::make_file;
using scan_test::TempDir;

std::string numbered(std::string stem, int i) {
    stem += std::to_string(i);
    return stem;
}

bool is_closed(int fd) {
    return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

ino_t inode_of(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? st.st_ino : 0;
}

ino_t inode_of(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

int open_dir(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

class BatchModes : public ::testing::TestWithParam<bool> {};

// Asked for batching, the batch may still find the system without it; every expectation
// follows what it found.
TEST_P(BatchModes, OpensDirectoriesTogetherAndNeverThroughALink) {
    TempDir dir;
    make_dir(dir / "a");
    make_dir(dir / "b");
    make_file(dir / "file", 1);
    ASSERT_EQ(::symlink("a", (dir / "link").c_str()), 0);
    const int parent = open_dir(dir.str());
    ASSERT_GE(parent, 0);

    const std::array<const char*, 5> names{"a", "link", "gone", "file", "b"};
    std::array<int, 5> fds{};
    tarvok::HandleBatch batch(GetParam());
    batch.open_at(parent, names, fds);

    const bool early = batch.batching();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool directory = i == 0 || i == 4;
        EXPECT_EQ(fds[i] >= 0, early && directory) << names[i];
        if (fds[i] >= 0) {
            EXPECT_EQ(inode_of(fds[i]), inode_of(dir / names[i])) << names[i];
            ::close(fds[i]);
        }
    }
    ::close(parent);
}

TEST_P(BatchModes, ClosesWhatItTakesByTheNextFlushOrItsEnd) {
    TempDir dir;
    std::vector<int> taken;
    {
        tarvok::HandleBatch batch(GetParam());
        // More than one batch's worth, then two more: flushed, then left to the end.
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < (round == 0 ? 20 : 2); ++i) {
                taken.push_back(open_dir(dir.str()));
                batch.close_later(taken.back());
            }
            if (round == 0) {
                batch.flush();
                for (const int fd : taken) EXPECT_TRUE(is_closed(fd)) << fd;
            }
        }
    }
    for (const int fd : taken) EXPECT_TRUE(is_closed(fd)) << fd;
}

INSTANTIATE_TEST_SUITE_P(HandleBatch, BatchModes, ::testing::Values(true, false),
                         [](const auto& test) { return test.param ? "Batching" : "OneByOne"; });

// Subdirectories opened early and ones left to be opened through their parent list alike, and
// the parent's handle is closed once the last of either kind no longer needs it. The walk has no
// pool thread, so everything happens here, step by step, as the tree's builder asks for it.
TEST(DirReading, SubdirectoriesBeyondTheBudgetAreOpenedThroughTheirParent) {
    TempDir dir;
    for (int i = 0; i < 3; ++i) {
        const std::string sub = dir / numbered("s", i);
        make_dir(sub);
        make_file(sub + "/" + numbered("inner", i), 10 + static_cast<std::uint64_t>(i));
    }
    tarvok::ScanProgress progress;
    tarvok::ReadOptions options;
    options.most_opened_early = 1;
    tarvok::DirWalker walker(dir.str(), tarvok::PoolSize{}, progress, options);
    const tarvok::HandleBatch probe;  // whether this system batches at all
    const std::shared_ptr<tarvok::DirJob> root = walker.root();
    walker.await_listing(*root);
    ASSERT_EQ(root->chunks.count, 1u);
    walker.await_chunk(*root, 0);
    const std::vector<std::shared_ptr<tarvok::DirJob>> found = root->subdirs;
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0]->handle.handle.is_open(), probe.batching());
    EXPECT_FALSE(found[1]->handle.handle.is_open());
    EXPECT_FALSE(found[2]->handle.handle.is_open());
    EXPECT_TRUE(root->handle.handle.is_open()) << "two subdirectories still need it";

    for (int i = 0; i < 3; ++i) {
        tarvok::DirJob& sub = *found[static_cast<std::size_t>(i)];
        walker.await_listing(sub);
        ASSERT_EQ(sub.listing.entries.size(), 1u) << i;
        EXPECT_EQ(sub.listing.entry_name(sub.listing.entries[0]), numbered("inner", i));
        EXPECT_EQ(sub.place.path.text(), dir / numbered("s", i));
        EXPECT_EQ(root->handle.handle.is_open(), i < 2) << i;
        walker.await_chunk(sub, 0);
    }
}

// A batch none of whose opens succeed pauses the early opens of its reader: the next batch is
// left to be opened through its parent, and the one after is tried again. Here a subdirectory
// is gone once its parent is listed; on a cold disk the caches know none of the names.
TEST(DirReading, EarlyOpensPauseAfterABatchThatOpenedNone) {
    TempDir dir;
    for (int i = 0; i < 3; ++i) {
        make_dir(dir / numbered("d", i));
        make_dir(dir / numbered("d", i) + "/s");
    }
    tarvok::ScanProgress progress;
    tarvok::ReadOptions options;
    options.most_opened_early = 8;
    tarvok::DirWalker walker(dir.str(), tarvok::PoolSize{}, progress, options);
    const tarvok::HandleBatch probe;  // whether this system batches at all
    const std::shared_ptr<tarvok::DirJob> root = walker.root();
    walker.await_listing(*root);
    walker.await_chunk(*root, 0);
    const std::vector<std::shared_ptr<tarvok::DirJob>> parents = root->subdirs;
    ASSERT_EQ(parents.size(), 3u);

    std::vector<std::shared_ptr<tarvok::DirJob>> found;
    for (const std::shared_ptr<tarvok::DirJob>& parent : parents) {
        walker.await_listing(*parent);
        if (found.empty()) {
            ASSERT_EQ(::rmdir((dir / "d0/s").c_str()), 0);
        }
        walker.await_chunk(*parent, 0);
        ASSERT_EQ(parent->subdirs.size(), 1u);
        found.push_back(parent->subdirs[0]);
    }
    EXPECT_FALSE(found[0]->handle.handle.is_open()) << "gone";
    EXPECT_FALSE(found[1]->handle.handle.is_open()) << "paused";
    EXPECT_EQ(found[2]->handle.handle.is_open(), probe.batching()) << "tried again";
    for (const std::shared_ptr<tarvok::DirJob>& sub : found) walker.await_listing(*sub);
    EXPECT_EQ(found[0]->listing.entries.size(), 0u);
}

}  // namespace
