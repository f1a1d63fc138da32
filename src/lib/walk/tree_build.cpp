#include "walk/tree_build.hpp"

#include <chrono>
#include <string>
#include <utility>

#include "base/path_rules.hpp"
#include "base/raw_name.hpp"
#include "system/os_error.hpp"

namespace tarvok {

void TreeBuild::run() {
    enter(walker_.root(), result_.root);
    while (!stack_.empty()) {
        Frame& top = stack_.back();
        if (top.built) {
            take_next_subdirectory(top);
            continue;
        }
        if (top.next == top.job->listing.entries.size()) {
            leave();
            continue;
        }
        const std::size_t i = top.next;
        const std::size_t per_chunk = top.job->chunks.entries;
        if (i % per_chunk == 0 && !walker_.await_chunk(*top.job, i / per_chunk, *top.node)) {
            give_up_top();
            continue;
        }
        ++top.next;
        take(top, i);
    }
    publish_last_entry();
}

void TreeBuild::enter(std::shared_ptr<DirJob> job, FileNode& node) {
    if (!walker_.await_listing(*job, node)) {
        record_unanswered();
        if (!stack_.empty()) raw_path_.resize(stack_.back().raw_path_length);
        return;  // shown empty; its job is left to whoever still holds it
    }
    const Built built = job->listing.entries.empty() ? Built::None : take_built_list(*job, node);
    if (built == Built::GivenUp) {
        node.children = ChildList();
        record_unanswered();
        if (!stack_.empty()) raw_path_.resize(stack_.back().raw_path_length);
        return;
    }
    if (job->listing.entries.empty() || built == Built::Settled) {
        if (job->listing.read_error != 0) record_failure({}, job->listing.read_error);
        walker_.recycle(*job);
        if (!stack_.empty()) raw_path_.resize(stack_.back().raw_path_length);
        return;  // no children of its own to take, or taken as a whole
    }
    const ChildList::Editor list = node.children.mut();
    if (built == Built::Open) {
        stack_.push_back({std::move(job), &node, list, 0, raw_path_.size(), true, true});
        return;
    }
    const bool append_only = list.empty() && !job->listing.lossy_names;
    // The listing's names, each with its terminator, take as many bytes as the list needs for
    // them unless some are long or must be made text.
    list.reserve(job->listing.entries.size(), job->listing.names.size(), arena_);
    if (!list.has_directory()) list.set_directory(job->place.path);
    stack_.push_back({std::move(job), &node, list, 0, raw_path_.size(), append_only});
}

// Takes the list the walker built for a directory instead of its entries, where the list would
// come out the same: under a parent that merges names, the node may already have children. A
// directory of files alone is then entered, read and left in one step.
TreeBuild::Built TreeBuild::take_built_list(DirJob& job, FileNode& node) {
    if (job.chunks.count != 1 && !job.listing.by_size) return Built::None;
    if (!walker_.await_all_chunks(job, node)) return Built::GivenUp;
    if (job.built.list.empty() || (!stack_.empty() && !stack_.back().append_only)) {
        order_by_name(job.listing);  // its entries are taken one by one
        return Built::None;
    }
    node.children = std::move(job.built.list);
    if (!job.built.settled) return Built::Open;
    node.size = job.built.size;
    end_on_last_entry_of(job);
    return Built::Settled;
}

void TreeBuild::leave() {
    Frame& frame = stack_.back();
    if (last_depth_ == stack_.size()) end_on_last_entry_of(*frame.job);
    if (frame.job->listing.read_error != 0) record_failure({}, frame.job->listing.read_error);
    walker_.recycle(*frame.job);
    settle(frame);
    stack_.pop_back();
    if (!stack_.empty()) raw_path_.resize(stack_.back().raw_path_length);
}

// The directory on top, waited on too long, is shown as an empty directory. Its listing stays
// with its job, which a thread left waiting in the system may still write to.
void TreeBuild::give_up_top() {
    stack_.back().node->children = ChildList();
    stack_.pop_back();
    record_unanswered();
    // The walk's latest entry is then the directory itself, in its parent.
    last_depth_ = stack_.size();
    if (!stack_.empty()) raw_path_.resize(stack_.back().raw_path_length);
}

// The walk's latest entry is `job`'s last, now that the directory holding it is done.
void TreeBuild::end_on_last_entry_of(const DirJob& job) {
    last_directory_ = job.place.path;
    last_raw_name_.assign(job.listing.last_name());
    last_depth_ = 0;
}

void TreeBuild::take(Frame& frame, std::size_t i) {
    const DirEntry& entry = frame.job->listing.entries[i];
    last_depth_ = stack_.size();
    const std::string_view raw = frame.job->listing.entry_name(entry);
    std::string converted;
    if (frame.job->listing.lossy_names) converted = raw_name_text(raw);
    const std::string_view name =
        frame.job->listing.lossy_names ? std::string_view(converted) : raw;
    switch (entry.kind) {
        case EntryKind::Failed:
            record_failure(raw, static_cast<int>(entry.error));
            return;
        case EntryKind::Dir:
            enter_subdirectory(frame, entry, add_entry(frame, name, true, 0));
            return;
        default:
            add_entry(frame, name, false, entry.length);
    }
}

// Enters a built list's next subdirectory, or leaves the list after its last one. The walk's
// latest entry is then what it would be had every entry been taken in turn: the last entry
// itself when that is not a directory.
void TreeBuild::take_next_subdirectory(Frame& frame) {
    const std::vector<std::shared_ptr<DirJob>>& subdirs = frame.job->subdirs;
    while (frame.next < subdirs.size() && !subdirs[frame.next]) ++frame.next;  // not a directory
    if (frame.next == subdirs.size()) {
        if (frame.job->listing.entries.back().kind != EntryKind::Dir) last_depth_ = stack_.size();
        leave();
        return;
    }
    const std::size_t i = subdirs[frame.next++]->place.index_in_parent;
    last_depth_ = stack_.size();
    enter_subdirectory(frame, frame.job->listing.entries[i], frame.list[i]);
}

void TreeBuild::enter_subdirectory(Frame& frame, const DirEntry& entry, FileNode& child) {
    std::shared_ptr<DirJob> job = std::move(frame.job->subdirs[entry.slot]);
    // In place: the walk only ever appends to it and truncates it.
    append_path_name(raw_path_, frame.job->listing.entry_name(entry));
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
    std::string path = join_path(last_directory_.text(), raw_name_text(last_raw_name_));
    const std::lock_guard lock(progress_.current_path_mutex);
    progress_.current_path = std::move(path);
}

void TreeBuild::record_failure(std::string_view raw_name, int error) {
    if (!is_permission_denied(std::error_code(error, std::generic_category()))) return;
    std::string path = raw_name.empty() ? raw_path_ : join_path(raw_path_, raw_name);
    std::string text = os_error_text(path, error);
    result_.skipped_entries.push_back({std::move(text), std::move(path)});
}

void TreeBuild::record_unanswered() {
    const auto limit = walker_.give_up_after();
    const bool whole_seconds = limit % std::chrono::seconds(1) == std::chrono::milliseconds(0);
    const std::string after =
        whole_seconds
            ? std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) + " s"
            : std::to_string(limit.count()) + " ms";
    result_.skipped_entries.push_back(
        {raw_name_text(raw_path_) + ": The storage did not answer within " + after, raw_path_});
}

}  // namespace tarvok
