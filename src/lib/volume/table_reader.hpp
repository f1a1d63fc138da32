#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "base/expected.hpp"
#include "ntfs/table_location.hpp"

namespace tarvok {

// Reads a volume's file table in table order, a chunk of whole records at a time, on a thread
// of its own that keeps reading while the caller parses: the disk waits for the parser only
// when every buffer is full, and the parser for the disk only when none is.
//
// Threads: the caller (one thread) takes chunks with next(); the reading thread is started by
// the constructor and joined by the destructor. The volume is read by the reading thread alone,
// or, where the system starts no thread, by the caller within next().
// Ownership: the buffers are the reader's, page-aligned, as a device read without the system's
// cache needs; a chunk's bytes are the caller's to change until its next call of next().
class TableReader {
public:
    static constexpr std::size_t DEFAULT_CHUNK_BYTES = std::size_t{4} << 20;
    static constexpr std::size_t BUFFERS = 3;

    struct Chunk {
        std::uint64_t first_record = 0;
        std::size_t record_count = 0;  // 0: the table is read to its end
        std::span<std::uint8_t> bytes;
    };

    TableReader(ntfs::ByteSource& volume, const ntfs::TableLayout& layout,
                std::size_t chunk_bytes = DEFAULT_CHUNK_BYTES);
    TableReader(const TableReader&) = delete;
    TableReader& operator=(const TableReader&) = delete;
    ~TableReader();

    // The next chunk, giving the previous one back; or the system's error number of a failed
    // read, after which there are no more chunks.
    Expected<Chunk, int> next();

private:
    struct Filled {
        std::size_t buffer;
        Chunk chunk;
    };

    void read_all();
    Expected<Chunk, int> read_here();
    // Fills buffer `buffer` from the table's next bytes; 0 or the error number.
    int fill(std::size_t buffer, Chunk& chunk);

    ntfs::ByteSource& volume_;
    const ntfs::TableLayout& layout_;
    std::size_t chunk_bytes_;
    std::vector<std::uint8_t*> buffers_;
    // Reading thread's place in the table: the extent, and the bytes of it already read.
    std::size_t extent_ = 0;
    std::uint64_t extent_done_ = 0;
    std::uint64_t next_record_ = 0;

    std::mutex mutex_;  // guards what follows
    std::condition_variable changed_;
    std::vector<std::size_t> free_;
    std::deque<Filled> filled_;
    std::size_t in_use_ = SIZE_MAX;  // the buffer the caller holds
    int error_ = 0;
    bool ended_ = false;     // the reading thread has put its last chunk
    bool stopping_ = false;  // the caller is gone

    std::optional<std::thread> thread_;
};

}  // namespace tarvok
