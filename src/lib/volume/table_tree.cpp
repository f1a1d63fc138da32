#include "volume/table_tree.hpp"

#include <algorithm>
#include <vector>

#include "base/path_rules.hpp"
#include "system/file_attributes.hpp"
#include "tree/block_arena.hpp"
#include "tree/dir_path.hpp"

namespace tarvok {
namespace {

using Record = TableRecords::Record;
using Link = TableRecords::Link;
constexpr std::uint32_t NONE = TableRecords::NONE;
constexpr std::uint8_t ENTERED = 128;  // a flag of this pass alone: the directory is in the tree

bool is_walked_directory(const Record& record) {
    constexpr std::uint8_t BOTH = TableRecords::DIRECTORY | TableRecords::WALKED;
    return (record.flags & BOTH) == BOTH;
}

// Folds into each base record what its extension records add, where they name it with its
// present sequence number; the names of those that do not are dropped.
void settle_extensions(TableRecords& table) {
    for (const TableRecords::Extension& extension : table.extensions) {
        Record& base = table.records[extension.base];
        // Only a base whose attributes go on elsewhere has extensions: anything else naming it
        // is a record left over from a file since deleted, or damage.
        constexpr std::uint8_t EXTENDED = TableRecords::TAKEN | TableRecords::HAS_LIST;
        if ((base.flags & EXTENDED) != EXTENDED || base.sequence != extension.base_sequence) {
            for (std::uint32_t i = extension.first_link; i < extension.end_link; ++i)
                table.links[i].child = NONE;
            continue;
        }
        if (base.first_link == NONE && extension.first_link != extension.end_link)
            base.first_link = extension.first_link;
        if (extension.has_data && (base.flags & TableRecords::HAS_DATA) == 0) {
            base.size = extension.data_size;
            base.flags |= TableRecords::HAS_DATA;
        }
        if (extension.is_reparse_point && (base.flags & TableRecords::DIRECTORY) != 0) {
            base.flags |= TableRecords::REPARSE;
            const bool walked = tarvok::is_walked_directory(
                ATTRIBUTE_DIRECTORY | ATTRIBUTE_REPARSE_POINT, extension.reparse_tag);
            base.flags = static_cast<std::uint8_t>(walked ? base.flags | TableRecords::WALKED
                                                          : base.flags & ~TableRecords::WALKED);
        }
    }
}

// Whether the folder's record sits where `path` says, below the volume's root, by the chain of
// its first names.
bool folder_is_at(const TableRecords& table, std::span<const std::string> path) {
    if (table.folder == NONE) return false;
    std::uint32_t at = table.folder;
    std::size_t left = path.size();
    for (std::size_t steps = 0; at != ntfs::ROOT_RECORD; ++steps) {
        const Record& record = table.records[at];
        if (left == 0 || steps > path.size() || record.first_link == NONE) return false;
        const Link& link = table.links[record.first_link];
        const Record& parent = table.records[link.parent];
        if (link.child != at || table.name(link) != path[left - 1] ||
            (parent.flags & TableRecords::DIRECTORY) == 0 ||
            parent.sequence != link.parent_sequence) {
            return false;
        }
        --left;
        at = link.parent;
    }
    return left == 0 && (table.records[at].flags & TableRecords::TAKEN) != 0;
}

// Whether a name can be an entry of the tree at all.
bool holds_together(const TableRecords& table, const Link& link) {
    if (link.child == NONE || link.child == link.parent || link.child < ntfs::FIRST_USER_RECORD)
        return false;
    const Record& child = table.records[link.child];
    const Record& parent = table.records[link.parent];
    return (child.flags & TableRecords::TAKEN) != 0 && (parent.flags & TableRecords::TAKEN) != 0 &&
           (parent.flags & TableRecords::DIRECTORY) != 0 &&
           parent.sequence == link.parent_sequence && !is_hidden_name(table.name(link));
}

// Every directory's entries, as links: those of directory d are entries[start[d], start[d+1]).
struct Entries {
    std::vector<std::uint32_t> start;
    std::vector<std::uint32_t> entries;  // NONE where an entry was left out

    [[nodiscard]] std::span<std::uint32_t> of(std::uint32_t directory) {
        return {entries.data() + start[directory], start[directory + 1] - start[directory]};
    }
};

Entries index_entries(const TableRecords& table) {
    Entries index;
    index.start.assign(table.records.size() + 1, 0);
    for (const Link& link : table.links) {
        if (holds_together(table, link)) ++index.start[link.parent + 1];
    }
    for (std::size_t d = 0; d < table.records.size(); ++d) index.start[d + 1] += index.start[d];
    index.entries.resize(index.start.back());
    std::vector<std::uint32_t> next(index.start.begin(), index.start.end() - 1);
    for (std::uint32_t i = 0; i < table.links.size(); ++i) {
        const Link& link = table.links[i];
        if (holds_together(table, link)) index.entries[next[link.parent]++] = i;
    }
    return index;
}

// Enters every directory below the folder once, leaving out the names that would enter one a
// second time, and measures each as it is left. Returns how many entries are not directories.
std::uint64_t measure(TableRecords& table, Entries& index) {
    struct Frame {
        std::uint32_t directory;
        std::size_t next;
    };
    std::uint64_t files = 0;
    std::vector<Frame> stack{{table.folder, 0}};
    table.records[table.folder].flags |= ENTERED;
    while (!stack.empty()) {
        Frame& top = stack.back();
        const std::span<std::uint32_t> entries = index.of(top.directory);
        if (top.next < entries.size()) {
            std::uint32_t& entry = entries[top.next++];
            Record& child = table.records[table.links[entry].child];
            if (!is_walked_directory(child)) {
                ++files;
            } else if ((child.flags & ENTERED) != 0) {
                entry = NONE;
            } else {
                child.flags |= ENTERED;
                stack.push_back({table.links[entry].child, 0});
            }
            continue;
        }
        std::uint64_t total = 0;
        for (const std::uint32_t entry : entries) {
            if (entry != NONE)
                total = saturating_add(total, table.records[table.links[entry].child].size);
        }
        table.records[top.directory].size = total;
        stack.pop_back();
    }
    return files;
}

// Puts each directory's entries in the tree, largest first and equal sizes by name, as the walk
// orders them.
void build(TableRecords& table, Entries& index, FileNode& root, std::string_view root_path,
           std::vector<bool>& in_tree) {
    struct Frame {
        std::uint32_t directory;
        FileNode* node;
        DirPath path;
    };
    BlockArena* arena = BlockArena::create();
    std::vector<std::uint32_t> order;
    std::vector<Frame> stack{{table.folder, &root, DirPath::whole(root_path)}};
    while (!stack.empty()) {
        Frame frame = std::move(stack.back());
        stack.pop_back();
        in_tree[frame.directory] = true;
        order.clear();
        std::size_t name_bytes = 0;
        for (const std::uint32_t entry : index.of(frame.directory)) {
            if (entry == NONE) continue;
            order.push_back(entry);
            name_bytes += NodeName::stored_size(table.links[entry].name_length);
        }
        frame.node->size = table.records[frame.directory].size;
        if (order.empty()) continue;
        std::sort(order.begin(), order.end(), [&table](std::uint32_t a, std::uint32_t b) {
            const Link& x = table.links[a];
            const Link& y = table.links[b];
            const std::uint64_t x_size = table.records[x.child].size;
            const std::uint64_t y_size = table.records[y.child].size;
            if (x_size != y_size) return x_size > y_size;
            const int by_name = table.name(x).compare(table.name(y));
            return by_name != 0 ? by_name < 0 : x.child < y.child;
        });
        const ChildList::Editor list = frame.node->children.mut();
        list.reserve(order.size(), name_bytes, arena);
        if (!list.has_directory()) list.set_directory(frame.path);
        for (const std::uint32_t entry : order) {
            const Link& link = table.links[entry];
            const Record& child = table.records[link.child];
            list.append(table.name(link), is_walked_directory(child), child.size);
        }
        for (std::size_t i = 0; i < order.size(); ++i) {
            const Link& link = table.links[order[i]];
            if (!is_walked_directory(table.records[link.child])) continue;
            stack.push_back({link.child, &list[i], frame.path.child(table.name(link))});
        }
    }
    arena->release();  // the lists made from it keep it for as long as they live
}

// Whether a directory of the tree holds a name with an unpaired surrogate. The walk keeps such
// a name raw, to open it again and to tell it from a sibling that reads the same once made
// text; the table gives only the text, so the tree would have two entries of one name, or leave
// out as hidden what the walk keeps.
bool holds_unpaired_name(const TableRecords& table, const std::vector<bool>& in_tree) {
    for (const std::uint32_t k : table.unpaired_links) {
        const Link& link = table.links[k];
        if (in_tree[link.parent] && table.records[link.parent].sequence == link.parent_sequence)
            return true;
    }
    return false;
}

// The walk's last entry: the folder's last entry by name, or the last within it when that is a
// directory with entries, and so on down. Empty when the folder has none.
std::string last_entry(const TableRecords& table, Entries& index, std::string_view root_path) {
    std::string path;
    std::uint32_t at = table.folder;
    while (true) {
        std::uint32_t last = NONE;
        for (const std::uint32_t entry : index.of(at)) {
            if (entry == NONE) continue;
            if (last == NONE || table.name(table.links[entry]) >= table.name(table.links[last]))
                last = entry;
        }
        if (last == NONE) return path;
        const Link& link = table.links[last];
        path = join_path(path.empty() ? root_path : std::string_view(path), table.name(link));
        if (!is_walked_directory(table.records[link.child])) return path;
        at = link.child;
    }
}

}  // namespace

Expected<ScanResult, std::string> build_table_tree(TableRecords& records,
                                                   std::span<const std::string> folder_path,
                                                   std::string_view root_path,
                                                   ScanProgress& progress) {
    settle_extensions(records);
    if (!folder_is_at(records, folder_path) ||
        (records.records[records.folder].flags & TableRecords::DIRECTORY) == 0) {
        return std::string("the folder is not where the file table has it");
    }
    Entries index = index_entries(records);
    const std::uint64_t files = measure(records, index);
    ScanResult result{make_root(root_path), {}};
    std::vector<bool> in_tree(records.records.size(), false);
    build(records, index, result.root, root_path, in_tree);
    if (holds_unpaired_name(records, in_tree))
        return std::string("a name in the folder is not valid UTF-16: the walk keeps it whole");
    std::string last = last_entry(records, index, root_path);
    progress.files_scanned.store(files);
    if (!last.empty()) {
        const std::lock_guard lock(progress.current_path_mutex);
        progress.current_path = std::move(last);
    }
    return result;
}

}  // namespace tarvok
