// floor_walk FOLDER [THREADS=2]: the least work a metadata walk can do - read every directory
// with getdents64, skip hidden names, fstatat every non-directory - with no order, no tree and
// no progress. Prints files=N bytes=M seconds=S.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Measures a parallel directory walk in which worker threads share one stack of paths under a
// mutex. Each worker pops a path, lists that directory with the lock released, then pushes the
// subdirectories it found. File counts and bytes gather in a Totals of the worker's own and join
// the shared one as it finishes, so the totals are complete only once main has joined the pool.
struct Totals {
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
};

void read_dir(const std::string& dir, std::vector<char>& buffer, std::vector<std::string>& found,
              Totals& totals) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A directory that cannot be opened adds nothing, and the walk goes on.
    if (fd < 0) return;
    ssize_t got;
    while ((got = ::getdents64(fd, buffer.data(), buffer.size())) > 0) {
        for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + at);
            // Records vary in length, so the step is d_reclen; taken here, it also holds for the
            // entries skipped below.
            at += entry->d_reclen;
            // Also drops "." and "..", which would otherwise send the walk round the same
            // directories without end.
            if (entry->d_name[0] == '.') continue;
            if (entry->d_type == DT_DIR) {
                found.push_back(dir + "/" + entry->d_name);
                continue;
            }
            struct stat st {};
            // Looked up relative to the open directory, which spares resolving the whole path
            // again; a symbolic link counts with its own size, not its target's.
            if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            ++totals.files;
            totals.bytes += static_cast<std::uint64_t>(st.st_size);
        }
    }
    ::close(fd);
}

class FloorWalk {
public:
    explicit FloorWalk(std::string root) : pending_{std::move(root)} {}

    void run_worker() {
        std::vector<char> buffer(64 * 1024);
        std::vector<std::string> found;
        Totals mine;
        while (true) {
            std::string dir;
            {
                std::unique_lock lock(mutex_);
                // An empty stack alone does not end the walk, since a busy worker may still push.
                // With only the root queued, one worker takes it (pending 0, busy 1) and the
                // others sleep until its subdirectories arrive.
                wake_.wait(lock, [this] { return !pending_.empty() || busy_ == 0; });
                if (pending_.empty()) break;
                dir = std::move(pending_.back());
                pending_.pop_back();
                // Raised under the same lock as the pop, so no worker can see an empty stack and
                // busy_ at 0 while this directory is unread.
                ++busy_;
            }
            read_dir(dir, buffer, found, mine);
            {
                const std::lock_guard lock(mutex_);
                for (std::string& sub : found) pending_.push_back(std::move(sub));
                --busy_;
            }
            found.clear();
            // Wakes all: there may be several new directories, or none left, and then every
            // sleeper has to leave.
            wake_.notify_all();
        }
        const std::lock_guard lock(mutex_);
        totals_.files += mine.files;
        totals_.bytes += mine.bytes;
    }

    // Takes no lock, so call it only after the workers are joined.
    [[nodiscard]] Totals totals() const { return totals_; }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::string> pending_;
    int busy_ = 0;
    Totals totals_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: floor_walk FOLDER [THREADS]\n");
        return 2;
    }
    const unsigned threads =
        argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 2;
    FloorWalk walk(argv[1]);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i) pool.emplace_back([&walk] { walk.run_worker(); });
    for (std::thread& thread : pool) thread.join();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("files=%llu bytes=%llu seconds=%.3f\n",
                static_cast<unsigned long long>(walk.totals().files),
                static_cast<unsigned long long>(walk.totals().bytes), took.count());
    return 0;
}
