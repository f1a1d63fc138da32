#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "dir_listing.hpp"
#include "handle_batch.hpp"
#include "recycling_pool.hpp"
#include "scan_fixture.hpp"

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

// A job for `path` with its handle open, as a listed directory has it.
std::shared_ptr<tarvok::DirJob> open_job(const std::string& path) {
    auto job = std::make_shared<tarvok::DirJob>();
    job->handle.adopt(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return job;
}

class BatchModes : public ::testing::TestWithParam<bool> {};

// Asked for batching, the batch may still find the system without it; every expectation
// follows what it found.
TEST_P(BatchModes, OpensSubdirectoriesAheadWithinTheBudgetAndNeverThroughALink) {
    TempDir dir;
    make_dir(dir / "a");
    make_dir(dir / "b");
    make_file(dir / "file", 1);
    ASSERT_EQ(::symlink("a", (dir / "link").c_str()), 0);
    const std::shared_ptr<tarvok::DirJob> parent = open_job(dir.str());
    ASSERT_TRUE(parent->handle.is_open());

    // Names as a listing keeps them: each followed by its terminator.
    const std::vector<std::string> names{"a", "link", "gone", "file", "b"};
    std::vector<std::shared_ptr<tarvok::DirJob>> children;
    for (const std::string& name : names) {
        children.push_back(std::make_shared<tarvok::DirJob>());
        children.back()->name = name;
    }
    std::atomic<std::ptrdiff_t> budget{4};  // "b", the fifth, is left for its listing
    tarvok::HandleBatch batch(budget, GetParam());
    batch.open_children(*parent, children);

    const bool early = batch.batching();
    EXPECT_EQ(children[0]->handle.is_open(), early);
    if (early) {
        EXPECT_EQ(inode_of(children[0]->handle.fd()), inode_of(dir / "a"));
    }
    for (std::size_t i = 1; i < children.size(); ++i) {
        EXPECT_FALSE(children[i]->handle.is_open()) << names[i];
    }
    // A failed open gives its share back at once, an open one when its directory is listed.
    EXPECT_EQ(budget.load(), early ? 3 : 4);
    batch.listed_early();
    EXPECT_EQ(budget.load(), early ? 4 : 5);
}

TEST_P(BatchModes, ClosesWhatItTakesByTheNextFlushOrItsEnd) {
    TempDir dir;
    std::atomic<std::ptrdiff_t> budget{0};
    std::vector<int> taken;
    {
        tarvok::HandleBatch batch(budget, GetParam());
        // More than one batch's worth, then two more: flushed, then left to the end.
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < (round == 0 ? 20 : 2); ++i) {
                tarvok::DirHandle handle;
                handle.adopt(::open(dir.str().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                taken.push_back(handle.fd());
                batch.close_later(handle);
                EXPECT_FALSE(handle.is_open());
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
// the parent's handle is closed once the last of either kind no longer needs it.
TEST(HandleBatch, SubdirectoriesBeyondTheBudgetAreOpenedThroughTheirParent) {
    TempDir dir;
    for (int i = 0; i < 3; ++i) {
        const std::string sub = dir / numbered("s", i);
        make_dir(sub);
        make_file(sub + "/" + numbered("inner", i), 10 + static_cast<std::uint64_t>(i));
    }
    tarvok::RecyclingPool jobs(8);
    std::atomic<std::ptrdiff_t> budget{1};
    tarvok::HandleBatch batch(budget);
    std::vector<char> buffer(64 * 1024);
    auto root = std::make_shared<tarvok::DirJob>();
    root->name = dir.str();
    root->path = tarvok::DirPath::whole(dir.str());
    tarvok::list_directory(*root, buffer, batch);
    ASSERT_EQ(root->chunk_count, 1u);

    std::vector<std::shared_ptr<tarvok::DirJob>> found;
    EXPECT_EQ(tarvok::stat_chunk(*root, 0, found, jobs, batch), 0u);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0]->handle.is_open(), batch.batching());
    EXPECT_FALSE(found[1]->handle.is_open());
    EXPECT_FALSE(found[2]->handle.is_open());
    root->release_handle(batch);  // the chunk is done
    EXPECT_TRUE(root->handle.is_open());

    for (int i = 0; i < 3; ++i) {
        tarvok::DirJob& sub = *found[static_cast<std::size_t>(i)];
        tarvok::list_directory(sub, buffer, batch);
        ASSERT_EQ(sub.entries.size(), 1u) << i;
        EXPECT_EQ(sub.entry_name(sub.entries[0]), numbered("inner", i));
        EXPECT_EQ(sub.path.text(), dir / numbered("s", i));
        EXPECT_EQ(root->handle.is_open(), i < 2) << i;
    }
    EXPECT_EQ(budget.load(), 1);
}

}  // namespace
