#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tarvok {

// The memory of the child lists one scan builds: taken from the system in runs, a small first
// one and then doubling ones of large pages, handed out by moving a pointer, and given back all
// at once when the last list made from it is gone. One thread allocates; any thread may let go.
class BlockArena {
public:
    // A new arena, held once by its creator.
    static BlockArena* create();

    BlockArena(const BlockArena&) = delete;
    BlockArena& operator=(const BlockArena&) = delete;

    // `bytes` bytes aligned to 8, which hold the arena until let go of with release().
    void* allocate(std::size_t bytes);
    // Lets go of one hold: an allocation's or the creator's.
    void release() noexcept;

private:
    struct Run;
    BlockArena() = default;
    ~BlockArena();
    Run* new_run(std::size_t usable);

    std::atomic<std::uint64_t> holds_{1};
    Run* runs_ = nullptr;  // the newest first
    char* next_ = nullptr;
    char* end_ = nullptr;
    std::size_t next_run_bytes_;
};

}  // namespace tarvok
