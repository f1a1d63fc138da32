#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scan_fixture.hpp"
#include "walk/dir_walker.hpp"

namespace {

using scan_test::make_dir;
using scan_test::make_file;
using scan_test::TempDir;

std::string numbered(std::string stem, int i) {
    stem += std::to_string(i);
    return stem;
}

// Each subdirectory is opened through its parent when listed, and the parent's handle is closed
// once the last of them no longer needs it. The walk has no pool thread, so everything happens
// here, step by step, as the tree's builder asks for it.
TEST(DirReading, AParentStaysOpenUntilItsLastSubdirectoryIsListed) {
    TempDir dir;
    for (int i = 0; i < 3; ++i) {
        const std::string sub = dir / numbered("s", i);
        make_dir(sub);
        make_file(sub + "/" + numbered("inner", i), 10 + static_cast<std::uint64_t>(i));
    }
    tarvok::ScanProgress progress;
    tarvok::DirWalker walker(dir.str(), tarvok::WalkSettings{}, progress);
    const tarvok::FileNode node = tarvok::make_root(dir.str());  // for a path shown, if asked
    const std::shared_ptr<tarvok::DirJob> root = walker.root();
    ASSERT_TRUE(walker.await_listing(*root, node));
    ASSERT_EQ(root->chunks.count, 1u);
    ASSERT_TRUE(walker.await_chunk(*root, 0, node));
    const std::vector<std::shared_ptr<tarvok::DirJob>> found = root->subdirs;
    ASSERT_EQ(found.size(), 3u);
    for (const std::shared_ptr<tarvok::DirJob>& sub : found)
        EXPECT_FALSE(sub->handle.handle.is_open()) << "opened when listed";
    EXPECT_TRUE(root->handle.handle.is_open()) << "its subdirectories still need it";

    for (int i = 0; i < 3; ++i) {
        tarvok::DirJob& sub = *found[static_cast<std::size_t>(i)];
        ASSERT_TRUE(walker.await_listing(sub, node));
        ASSERT_EQ(sub.listing.entries.size(), 1u) << i;
        EXPECT_EQ(sub.listing.entry_name(sub.listing.entries[0]), numbered("inner", i));
        EXPECT_EQ(sub.place.path.text(), dir / numbered("s", i));
        EXPECT_EQ(root->handle.handle.is_open(), i < 2) << i;
        ASSERT_TRUE(walker.await_chunk(sub, 0, node));
        EXPECT_FALSE(sub.handle.handle.is_open()) << "read, with no subdirectory: closed " << i;
    }
}

}  // namespace
