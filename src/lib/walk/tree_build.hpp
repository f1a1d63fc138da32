#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tree/block_arena.hpp"
#include "tree/dir_path.hpp"
#include "tree/file_node.hpp"
#include "walk/dir_job.hpp"
#include "walk/dir_walker.hpp"
#include "walk/scan.hpp"

namespace tarvok {

// Builds the tree on the builder's thread (step 4 of the walk, dir_walker.hpp) from the walk's
// pre-order stream, exactly as insert_dir and insert_file would, but appending to the known
// parent instead of searching from the root for every entry, and taking whole the lists the
// readers built.
class TreeBuild {
public:
    TreeBuild(DirWalker& walker, ScanProgress& progress, ScanResult& result,
              std::string_view root_path)
        : walker_(walker),
          progress_(progress),
          result_(result),
          raw_path_(root_path),
          arena_(walker.builder_arena()) {}
    TreeBuild(const TreeBuild&) = delete;
    TreeBuild& operator=(const TreeBuild&) = delete;

    void run();
    // Whether every directory was measured and ordered during the walk, so that the tree needs
    // no final pass.
    [[nodiscard]] bool all_settled() const { return all_settled_; }

private:
    // A directory the builder is in, from the root down to the one it reads.
    struct Frame {
        std::shared_ptr<DirJob> job;
        FileNode* node = nullptr;  // in its parent's list, which does not change while this is read
        ChildList::Editor list;    // node's children, made its own once on entering
        std::size_t next = 0;      // entry to take next; in a built list, subdirectory slot
        std::size_t raw_path_length = 0;  // this directory's on-disk path is raw_path_[0, length)
        // The node started empty and no two names can read the same: children are appended
        // without the search by name that inserting would do.
        bool append_only = false;
        // The walker built the list: entry i is node i, and only directories are left to enter,
        // found through `subdirs` so that the files' entries are never read on this thread.
        bool built = false;
        // Every directory below has been measured and ordered as it was left.
        bool subtree_settled = true;
    };

    void enter(std::shared_ptr<DirJob> job, FileNode& node);
    enum class Built { None, Open, Settled, GivenUp };
    Built take_built_list(DirJob& job, FileNode& node);
    void leave();
    void end_on_last_entry_of(const DirJob& job);
    void settle(Frame& frame);
    void take(Frame& frame, std::size_t i);
    void take_next_subdirectory(Frame& frame);
    void enter_subdirectory(Frame& frame, const DirEntry& entry, FileNode& child);
    FileNode& add_entry(Frame& frame, std::string_view name, bool is_dir, std::uint64_t size);
    void publish_last_entry();
    // A skipped entry for a denial of `raw_name` in the directory being read, or of that
    // directory itself; for that directory, given up for an answer that did not come.
    void record_failure(std::string_view raw_name, int error);
    void record_unanswered();
    void give_up_top();

    DirWalker& walker_;
    ScanProgress& progress_;
    ScanResult& result_;
    std::string raw_path_;  // raw path of the directory being read, for skipped entries
    std::vector<Frame> stack_;
    BlockArena* arena_;  // the walker's, for the builder's thread
    ChildList::SortScratch sort_scratch_;
    // The walk's last entry, for the current path it ends on: the stack depth of the latest
    // entry taken (0 once the directory holding it is left), and the last entry of the
    // directory left last. Kept in parts, since each is overtaken before anyone reads it.
    std::size_t last_depth_ = 0;
    DirPath last_directory_;
    std::string last_raw_name_;
    bool all_settled_ = true;
};

}  // namespace tarvok
