#include "dir_listing.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <utility>

#include "utf8.hpp"

namespace tarvok {
namespace {

bool is_hidden(std::string_view name) {
    return name.front() == '.' && is_valid_utf8(name);
}

// The first 8 bytes of `name`, zero-padded, read most significant first: comparing two of
// these compares the names' first 8 bytes as unsigned bytes, and a name can hold no zero byte.
std::uint64_t prefix_of(std::string_view name) {
    std::uint64_t prefix = 0;
    if (name.size() >= sizeof prefix) {
        std::memcpy(&prefix, name.data(), sizeof prefix);
    } else {
        std::memcpy(&prefix, name.data(), name.size());
    }
    if constexpr (std::endian::native == std::endian::little) prefix = __builtin_bswap64(prefix);
    return prefix;
}

// Byte-wise name order, mostly decided by the prefixes without touching the names.
bool name_before(const DirJob& job, const DirEntry& a, const DirEntry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return job.entry_name(a) < job.entry_name(b);  // char_traits compares unsigned
}

void sort_and_number(DirJob& job) {
    std::sort(job.entries.begin(), job.entries.end(),
              [&job](const DirEntry& a, const DirEntry& b) { return name_before(job, a, b); });
    std::uint64_t slots = 0;
    for (DirEntry& entry : job.entries) {
        if (entry.kind == EntryKind::Dir || entry.kind == EntryKind::Unknown) entry.value = slots++;
    }
    job.subdirs.resize(static_cast<std::size_t>(slots));
}

// Sorting such a listing by name would be undone by the sort by size that follows.
bool can_order_by_size(const DirJob& job) {
    if (job.lossy_names || job.read_error != 0) return false;
    return std::none_of(job.entries.begin(), job.entries.end(), [](const DirEntry& e) {
        return e.kind == EntryKind::Dir || e.kind == EntryKind::Unknown;
    });
}

}  // namespace

// At least doubling, so that a directory read in many buffers is still copied a bounded number
// of times.
void DirJob::reserve(std::size_t count, std::size_t name_bytes) {
    const std::size_t want_entries = entries.size() + count;
    if (want_entries > entries.capacity()) {
        entries.reserve(std::max(want_entries, 2 * entries.capacity()));
    }
    const std::size_t want_names = names.size() + name_bytes + count;
    if (want_names > names.capacity()) names.reserve(std::max(want_names, 2 * names.capacity()));
}

void DirJob::add_entry(std::string_view entry_name, EntryKind kind, std::uint64_t value) {
    if (is_hidden(entry_name)) return;
    DirEntry entry;
    entry.prefix = prefix_of(entry_name);
    entry.name_offset = static_cast<std::uint32_t>(names.size());
    entry.name_length = static_cast<std::uint16_t>(entry_name.size());
    entry.kind = kind;
    entry.value = value;
    names.append(entry_name.data(), entry_name.size() + 1);  // with its terminator
    entries.push_back(entry);
}

ListingStorage DirJob::give_up_listing() {
    ListingStorage storage{std::move(names), std::move(entries), std::move(subdirs)};
    storage.names.clear();
    storage.entries.clear();
    storage.subdirs.clear();
    return storage;
}

void DirJob::reuse(ListingStorage&& storage) {
    names = std::move(storage.names);
    entries = std::move(storage.entries);
    subdirs = std::move(storage.subdirs);
}

void DirJob::release_handle(HandleBatch& handles) {
    if (handle_uses.fetch_sub(1, std::memory_order_acq_rel) == 1) handles.close_later(handle);
}

void list_directory(DirJob& job, std::vector<char>& buffer, HandleBatch& handles) {
    const bool opened_early = job.handle.is_open();
    system_listing::read_entries(job, buffer, handles);
    if (opened_early) handles.listed_early();
    // One pass over every name at once: the terminators between them are valid on their own,
    // so the whole is valid exactly when each name is.
    job.lossy_names = !is_valid_utf8(job.names);
    if (const std::shared_ptr<DirJob>& parent = job.parent) {
        // Only a directory with entries has its path asked for, and many have none.
        if (!job.entries.empty()) {
            job.path = parent->lossy_names ? parent->path.child(to_utf8_lossy(job.name))
                                           : parent->path.child(job.name);
        }
        job.name = {};
        if (!opened_early) parent->release_handle(handles);
        job.parent.reset();
    }
    job.by_size = can_order_by_size(job);
    if (!job.by_size) sort_and_number(job);
    job.chunk_count = (job.entries.size() + CHUNK_ENTRIES - 1) / CHUNK_ENTRIES;
    if (job.chunk_count == 0) {
        handles.close_later(job.handle);
        return;
    }
    if (job.chunk_count > 1)
        job.later_chunks_done = std::make_unique<WaitFlag[]>(job.chunk_count - 1);
    job.chunks_left.store(job.chunk_count, std::memory_order_relaxed);
    job.handle_uses.store(1, std::memory_order_relaxed);
}

void order_by_size(DirJob& job) {
    std::sort(job.entries.begin(), job.entries.end(), [&job](const DirEntry& a, const DirEntry& b) {
        return a.value != b.value ? a.value > b.value : name_before(job, a, b);
    });
    std::uint32_t last = 0;
    for (std::uint32_t i = 1; i < job.entries.size(); ++i) {
        if (name_before(job, job.entries[last], job.entries[i])) last = i;
    }
    job.last_by_name = last;
}

void order_by_name(DirJob& job) {
    if (!job.by_size) return;
    sort_and_number(job);
    job.by_size = false;
}

std::size_t stat_chunk(DirJob& job, std::size_t chunk, std::vector<std::shared_ptr<DirJob>>& found,
                       RecyclingPool& jobs, HandleBatch& handles) {
    const std::size_t first_found = found.size();
    const std::size_t begin = chunk * CHUNK_ENTRIES;
    const std::size_t end = std::min(job.entries.size(), begin + CHUNK_ENTRIES);
    std::size_t files = 0;
    for (std::size_t i = begin; i < end; ++i) {
        DirEntry& entry = job.entries[i];
        if (entry.kind == EntryKind::NeedsStat || entry.kind == EntryKind::Unknown) {
            system_listing::read_metadata(job, entry);
        }
        files += entry.kind == EntryKind::File;
        if (entry.kind != EntryKind::Dir) continue;
        auto child = std::allocate_shared<DirJob>(PoolAllocator<DirJob>(jobs));
        child->name = job.entry_name(entry);
        child->parent = job.shared_from_this();
        child->index_in_parent = static_cast<std::uint32_t>(i);
        job.subdirs[static_cast<std::size_t>(entry.value)] = child;
        found.push_back(std::move(child));
    }
    // The chunk's own use keeps the handle open meanwhile.
    const std::span<std::shared_ptr<DirJob>> children(found.begin() + first_found, found.end());
    handles.open_children(job, children);
    for (const std::shared_ptr<DirJob>& child : children) {
        if (!child->handle.is_open()) job.handle_uses.fetch_add(1, std::memory_order_relaxed);
    }
    return files;
}

}  // namespace tarvok
