#include "scan.hpp"

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

#include "dir_walker.hpp"
#include "os_error.hpp"
#include "utf8.hpp"

namespace tarvok {
namespace {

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

// Builds the tree on the consumer's thread from the walker's pre-order stream, exactly as
// insert_dir and insert_file would, but appending to the known parent instead of searching
// from the root for every entry, and taking whole the lists the walker built itself.
class TreeBuild {
public:
    TreeBuild(DirWalker& walker, ScanProgress& progress, ScanResult& result,
              std::string_view root_path)
        : walker_(walker),
          progress_(progress),
          result_(result),
          raw_path_(root_path),
          arena_(walker.consumer_arena()) {}
    TreeBuild(const TreeBuild&) = delete;
    TreeBuild& operator=(const TreeBuild&) = delete;

    void run();
    // Whether every directory was measured and ordered during the walk, so that the tree needs
    // no final pass.
    [[nodiscard]] bool all_settled() const { return all_settled_; }

private:
    void enter(std::shared_ptr<DirJob> job, FileNode& node);
    enum class Built { None, Open, Settled };
    Built take_built_list(DirJob& job, FileNode& node);
    void leave();
    void end_on_last_entry_of(const DirJob& job);
    void settle(Frame& frame);
    void take(Frame& frame, std::size_t i);
    void take_next_subdirectory(Frame& frame);
    void enter_subdirectory(Frame& frame, const DirEntry& entry, FileNode& child);
    FileNode& add_entry(Frame& frame, std::string_view name, bool is_dir, std::uint64_t size);
    void publish_last_entry();
    void record_failure(std::string_view raw_name, int error, bool with_path);

    DirWalker& walker_;
    ScanProgress& progress_;
    ScanResult& result_;
    std::string raw_path_;  // on-disk bytes of the directory being read, for skipped entries
    std::vector<Frame> stack_;
    BlockArena* arena_;  // the walker's, for this thread
    ChildList::SortScratch sort_scratch_;
    // The walk's last entry, for the current path it ends on: the stack depth of the latest
    // entry taken (0 once the directory holding it is left), and the last entry of the
    // directory left last. Kept in parts, since each is overtaken before anyone reads it.
    std::size_t last_depth_ = 0;
    DirPath last_directory_;
    std::string last_raw_name_;
    bool all_settled_ = true;
};

void TreeBuild::run() {
    enter(walker_.root(), result_.root);
    while (!stack_.empty()) {
        Frame& top = stack_.back();
        if (top.built) {
            take_next_subdirectory(top);
            continue;
        }
        if (top.next == top.job->entries.size()) {
            leave();
            continue;
        }
        const std::size_t i = top.next++;
        if (i % CHUNK_ENTRIES == 0) walker_.await_chunk(*top.job, i / CHUNK_ENTRIES);
        take(top, i);
    }
    publish_last_entry();
}

void TreeBuild::enter(std::shared_ptr<DirJob> job, FileNode& node) {
    walker_.await_listing(*job);
    const Built built = job->entries.empty() ? Built::None : take_built_list(*job, node);
    if (job->entries.empty() || built == Built::Settled) {
        if (job->read_error != 0) record_failure({}, job->read_error, false);
        walker_.recycle(*job);
        if (!stack_.empty()) raw_path_.resize(stack_.back().raw_path_length);
        return;  // no children of its own to take, or taken as a whole
    }
    const ChildList::Editor list = node.children.mut();
    if (built == Built::Open) {
        stack_.push_back({std::move(job), &node, list, 0, raw_path_.size(), true, true});
        return;
    }
    const bool append_only = list.empty() && !job->lossy_names;
    // The listing's names, each with its terminator, take as many bytes as the list needs for
    // them unless some are long or must be made text.
    list.reserve(job->entries.size(), job->names.size(), arena_);
    if (!list.has_directory()) list.set_directory(job->path);
    stack_.push_back({std::move(job), &node, list, 0, raw_path_.size(), append_only});
}

// Takes the list the walker built for a directory instead of its entries, where the list would
// come out the same: under a parent that merges names, the node may already have children. A
// directory of files alone is then entered, read and left in one step.
TreeBuild::Built TreeBuild::take_built_list(DirJob& job, FileNode& node) {
    if (job.chunk_count != 1 && !job.by_size) return Built::None;
    walker_.await_all_chunks(job);
    if (job.built_list.empty() || (!stack_.empty() && !stack_.back().append_only)) {
        order_by_name(job);  // its entries are taken one by one
        return Built::None;
    }
    node.children = std::move(job.built_list);
    if (!job.built_settled) return Built::Open;
    node.size = job.built_size;
    end_on_last_entry_of(job);
    return Built::Settled;
}

void TreeBuild::leave() {
    Frame& frame = stack_.back();
    if (last_depth_ == stack_.size()) end_on_last_entry_of(*frame.job);
    if (frame.job->read_error != 0) record_failure({}, frame.job->read_error, false);
    walker_.recycle(*frame.job);
    settle(frame);
    stack_.pop_back();
    if (!stack_.empty()) raw_path_.resize(stack_.back().raw_path_length);
}

// The walk's latest entry is `job`'s last, now that the directory holding it is done.
void TreeBuild::end_on_last_entry_of(const DirJob& job) {
    last_directory_ = job.path;
    last_raw_name_.assign(job.last_name());
    last_depth_ = 0;
}

void TreeBuild::take(Frame& frame, std::size_t i) {
    const DirEntry& entry = frame.job->entries[i];
    last_depth_ = stack_.size();
    const std::string_view raw = frame.job->entry_name(entry);
    std::string converted;
    if (frame.job->lossy_names) converted = to_utf8_lossy(raw);
    const std::string_view name = frame.job->lossy_names ? std::string_view(converted) : raw;
    switch (entry.kind) {
        case EntryKind::Failed:
            record_failure(raw, static_cast<int>(entry.value), true);
            return;
        case EntryKind::Dir:
            enter_subdirectory(frame, entry, add_entry(frame, name, true, 0));
            return;
        default:
            add_entry(frame, name, false, entry.value);
    }
}

// Enters a built list's next subdirectory, or leaves the list after its last one. The walk's
// latest entry is then what it would be had every entry been taken in turn: the last entry
// itself when that is not a directory.
void TreeBuild::take_next_subdirectory(Frame& frame) {
    const std::vector<std::shared_ptr<DirJob>>& subdirs = frame.job->subdirs;
    while (frame.next < subdirs.size() && !subdirs[frame.next]) ++frame.next;  // not a directory
    if (frame.next == subdirs.size()) {
        if (frame.job->entries.back().kind != EntryKind::Dir) last_depth_ = stack_.size();
        leave();
        return;
    }
    const std::size_t i = subdirs[frame.next++]->index_in_parent;
    last_depth_ = stack_.size();
    enter_subdirectory(frame, frame.job->entries[i], frame.list[i]);
}

void TreeBuild::enter_subdirectory(Frame& frame, const DirEntry& entry, FileNode& child) {
    std::shared_ptr<DirJob> job = std::move(frame.job->subdirs[entry.value]);
    // In place: the walk only ever appends to it and truncates it.
    append_path_name(raw_path_, frame.job->entry_name(entry));
    enter(std::move(job), child);  // may grow stack_: `frame` is not used after this
}

// A directory is measured and ordered as soon as it is left, while the pool still reads ahead,
// instead of in passes over the whole tree at the end. That gives the same sizes and order as
// compute_sizes and sort_by_size only where no later entry can merge into it by name and every
// directory below was settled the same way; anywhere else the final passes do the work.
void TreeBuild::settle(Frame& frame) {
    Frame* parent = stack_.size() >= 2 ? &stack_[stack_.size() - 2] : nullptr;
    const bool can_settle =
        frame.append_only && frame.subtree_settled && (parent == nullptr || parent->append_only);
    if (!can_settle) {
        all_settled_ = false;
        if (parent != nullptr) parent->subtree_settled = false;
        return;
    }
    frame.node->size = total_size(frame.node->children);
    frame.list.sort_by_size(sort_scratch_);
}

FileNode& TreeBuild::add_entry(Frame& frame, std::string_view name, bool is_dir,
                               std::uint64_t size) {
    if (frame.append_only) return frame.list.append(name, is_dir, size);
    // Two distinct on-disk names may read the same once made text: merge them by name.
    FileNode& child = find_or_add_child(*frame.node, name, !is_dir);
    if (!is_dir) child.size = saturating_add(child.size, size);
    child.is_dir = is_dir;
    return child;
}

// The walkers show paths as they read them; once the walk is over the screen is left on its last
// entry in walk order.
void TreeBuild::publish_last_entry() {
    if (!last_directory_.known()) return;
    std::string path = join_path(last_directory_.text(), to_utf8_lossy(last_raw_name_));
    const std::lock_guard lock(progress_.current_path_mutex);
    progress_.current_path = std::move(path);
}

void TreeBuild::record_failure(std::string_view raw_name, int error, bool with_path) {
    if (!is_permission_denied(std::error_code(error, std::generic_category()))) return;
    std::string path = raw_name.empty() ? raw_path_ : join_path(raw_path_, raw_name);
    SkippedEntry skipped{os_error_text(path, error), std::nullopt};
    if (with_path) skipped.path = std::move(path);
    result_.skipped_entries.push_back(std::move(skipped));
}

// The thread that builds the tree also walks whenever it would otherwise wait, so the pool is
// one thread short of the walkers asked for.
unsigned pool_size(const ScanOptions& options) {
    const unsigned walkers =
        options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    return walkers - 1;
}

}  // namespace

Expected<ScanResult, ScanError> scan_directory(std::string_view root_path, ScanProgress& progress,
                                               const ScanOptions& options) {
    ScanResult result{make_root(root_path), {}};
    bool settled = false;
    {
        DirWalker walker(root_path, pool_size(options), progress);
        TreeBuild build(walker, progress, result, root_path);
        build.run();
        settled = build.all_settled();
    }
    if (!settled) {
        compute_sizes(result.root);
        sort_by_size(result.root);
    }
    return result;
}

bool is_permission_denied(const std::error_code& error) {
    const bool os_error =
        error.category() == std::generic_category() || error.category() == std::system_category();
    return os_error && is_access_denied_code(error.value());
}

std::string os_error_text(std::string_view path, int error_number) {
    return to_utf8_lossy(path) + ": " + os_error_message(error_number);
}

}  // namespace tarvok
