/*
 * Streams the table's extents into a few buffers that circulate between two threads. The reading
 * thread takes a free buffer, fills it without holding the lock and queues it; the caller takes
 * the oldest filled one and returns it on its next call. The end of the table and a failed read
 * both stop the reading, and the caller learns of them only once the queue is empty. Without a
 * reading thread, each call fills the first buffer directly.
 */
#include "volume/table_reader.hpp"

#include <algorithm>
#include <utility>

#include "system/executor.hpp"
#include "system/system_pages.hpp"

namespace tarvok {

TableReader::TableReader(ntfs::ByteSource& volume, const ntfs::TableLayout& layout,
                         std::size_t chunk_bytes)
    : volume_(volume), layout_(layout) {
    // Whole clusters and whole records in every chunk: both are powers of two.
    const std::size_t unit =
        std::max(layout.geometry.bytes_per_cluster, layout.geometry.bytes_per_record);
    // With a unit of 4096, a request for 10000 becomes 8192, and one for 1000, which rounds down
    // to 0, is raised to 4096.
    chunk_bytes_ = std::max(unit, chunk_bytes / unit * unit);
    for (std::size_t i = 0; i < BUFFERS; ++i) {
        buffers_.push_back(static_cast<std::uint8_t*>(take_pages(chunk_bytes_)));
        free_.push_back(BUFFERS - 1 - i);
    }
    // Started last, since read_all() uses the buffers and the free list at once.
    thread_ = start_joinable([this] { read_all(); });
}

TableReader::~TableReader() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock, so the reading thread cannot miss it between checking its condition
        // and going to sleep.
        stopping_ = true;
    }
    changed_.notify_all();
    // A read under way is finished first; its buffer must not be given back before then.
    if (thread_) thread_->join();
    for (std::uint8_t* buffer : buffers_) give_back_pages(buffer, chunk_bytes_);
}

Expected<TableReader::Chunk, int> TableReader::next() {
    if (!thread_) return read_here();
    std::unique_lock lock(mutex_);
    if (in_use_ != SIZE_MAX) {
        free_.push_back(std::exchange(in_use_, SIZE_MAX));
        changed_.notify_all();
    }
    changed_.wait(lock, [this] { return !filled_.empty() || ended_; });
    if (filled_.empty()) {
        if (error_ != 0) return error_;
        return Chunk{};
    }
    const Filled filled = filled_.front();
    filled_.pop_front();
    in_use_ = filled.buffer;
    return filled.chunk;
}

// With no reading thread the caller reads each chunk itself, into the one buffer it then holds.
Expected<TableReader::Chunk, int> TableReader::read_here() {
    if (ended_) {
        if (error_ != 0) return error_;
        return Chunk{};
    }
    Chunk chunk;
    const int error = fill(0, chunk);
    if (error != 0) {
        error_ = error;
        ended_ = true;
        return error;
    }
    if (chunk.record_count == 0) ended_ = true;
    return chunk;
}

void TableReader::read_all() {
    while (true) {
        std::size_t buffer = 0;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !free_.empty() || stopping_; });
            if (stopping_) return;
            buffer = free_.back();
            free_.pop_back();
        }
        // The buffer is on no list now, so it can be filled unlocked while next() hands out
        // others.
        Chunk chunk;
        const int error = fill(buffer, chunk);
        {
            const std::lock_guard lock(mutex_);
            if (error != 0) {
                error_ = error;
                ended_ = true;
            } else if (chunk.record_count == 0) {
                ended_ = true;
            } else {
                filled_.push_back({buffer, chunk});
            }
        }
        changed_.notify_all();
        if (error != 0 || chunk.record_count == 0) return;
    }
}

int TableReader::fill(std::size_t buffer, Chunk& chunk) {
    const std::size_t record = layout_.geometry.bytes_per_record;
    std::uint8_t* into = buffers_[buffer];
    std::size_t filled = 0;
    while (filled < chunk_bytes_ && extent_ < layout_.extents.size()) {
        const ntfs::ByteExtent& extent = layout_.extents[extent_];
        // A chunk may span extents: with 8192-byte chunks and two extents of 6144, the first chunk
        // takes 6144 + 2048 bytes and the second the remaining 4096.
        const std::size_t piece = static_cast<std::size_t>(
            std::min<std::uint64_t>(chunk_bytes_ - filled, extent.length - extent_done_));
        if (const int error = volume_.read(extent.offset + extent_done_, {into + filled, piece}))
            return error;
        filled += piece;
        extent_done_ += piece;
        if (extent_done_ == extent.length) {
            ++extent_;
            extent_done_ = 0;
        }
    }
    const std::uint64_t left = layout_.record_count - next_record_;
    chunk.first_record = next_record_;
    // The extents may hold more than the table's records: 8 read with 5 left gives 5. A count of 0
    // tells the callers that the table has ended.
    chunk.record_count = static_cast<std::size_t>(std::min<std::uint64_t>(filled / record, left));
    chunk.bytes = {into, chunk.record_count * record};
    next_record_ += chunk.record_count;
    return 0;
}

}  // namespace tarvok
