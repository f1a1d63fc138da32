// What real disks hold besides plain files and folders: special files that must never be opened,
// links that loop, and a tree that changes while it is being read.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "scan_fixture.hpp"

namespace {

using scan_test::make_dir;
using scan_test::make_file;
using scan_test::TempDir;
using tarvok::FileNode;

// Every open of an entry of the watched folders, as inotify reports it, with the entry's name.
class OpenWatch {
public:
    explicit OpenWatch(const std::vector<std::string>& folders)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        for (const std::string& folder : folders) ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN);
    }
    ~OpenWatch() { ::close(fd_); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    [[nodiscard]] bool ready() const { return fd_ >= 0; }

    // Names of the opened entries that are not directories.
    std::vector<std::string> opened_non_directories() {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[1 << 16];
        for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_ISDIR) == 0) {
                    names.emplace_back(event->len > 0 ? event->name : "<watched folder>");
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    int fd_;
};

bool make_socket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);  // the socket file stays behind
    return bound;
}

TEST(ScanSpecialFiles, AreMeasuredByTheirOwnMetadataAndNeverOpenedOrFollowed) {
    TempDir dir;
    make_dir(dir / "sub");
    // A FIFO opened for reading would block the scan for good: nobody ever writes to these.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((dir / "sub/fifo").c_str(), 0600), 0);
    ASSERT_TRUE(make_socket(dir / "sock"));
    // Device nodes need privileges; without them the rest of the case still holds.
    const bool devices = ::mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
                         ::mknod((dir / "sub/zero").c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;
    ASSERT_EQ(::symlink("loop_b", (dir / "loop_a").c_str()), 0);
    ASSERT_EQ(::symlink("loop_a", (dir / "loop_b").c_str()), 0);
    ASSERT_EQ(::symlink(".", (dir / "sub/here").c_str()), 0);
    ASSERT_EQ(::symlink(dir.str().c_str(), (dir / "sub/top").c_str()), 0);
    ASSERT_EQ(::symlink("/proc", (dir / "proc").c_str()), 0);
    make_file(dir / "sub/plain", 11);

    OpenWatch watch({dir.str(), dir / "sub"});
    ASSERT_TRUE(watch.ready());
    tarvok::ScanProgress progress;
    const tarvok::ScanResult result = scan_test::scan(dir.str(), progress);

    EXPECT_EQ(watch.opened_non_directories(), std::vector<std::string>{});
    // Each special file is one file node with the length its own metadata gives (a link's is
    // the length of its target text), exactly as reading the folder by hand finds it.
    EXPECT_EQ(scan_test::dump(result.root), scan_test::dump(scan_test::reference_scan(dir.str())));
    EXPECT_EQ(progress.files_scanned.load(), devices ? 11u : 9u);
    EXPECT_TRUE(result.skipped_entries.empty());
    const std::uint64_t link_texts = 6 + 6 + 1 + dir.str().size() + 5;
    EXPECT_EQ(result.root.size, 11 + link_texts);
}

std::uint64_t files_in(const FileNode& node, std::uint64_t& bytes, bool& sizes_add_up) {
    if (!node.is_dir) {
        bytes += node.size;
        return 1;
    }
    std::uint64_t files = 0;
    std::uint64_t inside = 0;
    for (const FileNode& child : node.children) files += files_in(child, inside, sizes_add_up);
    sizes_add_up = sizes_add_up && inside == node.size;
    bytes += inside;
    return files;
}

bool every_file_sized(const FileNode& node, const std::vector<std::uint64_t>& sizes) {
    if (!node.is_dir) return std::find(sizes.begin(), sizes.end(), node.size) != sizes.end();
    for (const FileNode& child : node.children) {
        if (!every_file_sized(child, sizes)) return false;
    }
    return true;
}

const FileNode* child_named(const FileNode& node, const std::string& name) {
    for (const FileNode& child : node.children) {
        if (child.name == name) return &child;
    }
    return nullptr;
}

// Creates and removes files and whole folders below a folder for as long as it lives. Every file
// it makes is CHURN_SIZE bytes long once made (0 while it is being made).
constexpr std::uint64_t CHURN_SIZE = 7;

class Churner {
public:
    explicit Churner(std::string folder) : thread_([this, f = std::move(folder)] { run(f); }) {}
    ~Churner() {
        stop_.store(true);
        thread_.join();
    }
    Churner(const Churner&) = delete;
    Churner& operator=(const Churner&) = delete;

private:
    void run(const std::string& churn);

    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void Churner::run(const std::string& churn) {
    for (unsigned round = 0; !stop_.load(); ++round) {
        const std::string folder = churn + "/d" + std::to_string(round % 8);
        make_dir(folder);
        for (unsigned i = 0; i < 40; ++i) make_file(folder + "/f" + std::to_string(i), CHURN_SIZE);
        for (unsigned i = 0; i < 40; i += 2) ::unlink((folder + "/f" + std::to_string(i)).c_str());
        if (round % 3 == 0) {
            for (unsigned i = 1; i < 40; i += 2)
                ::unlink((folder + "/f" + std::to_string(i)).c_str());
            ::rmdir(folder.c_str());
        }
    }
}

TEST(ScanChangingTree, DropsWhatVanishesAndKeepsEveryTotalTheSumOfWhatWasInserted) {
    TempDir dir;
    make_dir(dir / "stable");
    for (unsigned d = 0; d < 10; ++d) {
        const std::string folder = dir / ("stable/s" + std::to_string(d));
        make_dir(folder);
        for (unsigned f = 0; f < 30; ++f) make_file(folder + "/f" + std::to_string(f), d * 100 + f);
    }
    make_dir(dir / "churn");
    const std::string stable_dump = scan_test::dump(scan_test::reference_scan(dir / "stable"));

    const Churner churner(dir / "churn");
    for (int round = 0; round < 25; ++round) {
        tarvok::ScanProgress progress;
        const tarvok::ScanResult result = scan_test::scan(dir.str(), progress, 2);
        std::uint64_t bytes = 0;
        bool sizes_add_up = true;
        const std::uint64_t files = files_in(result.root, bytes, sizes_add_up);
        ASSERT_TRUE(sizes_add_up) << "round " << round;
        ASSERT_EQ(result.root.size, bytes);
        ASSERT_EQ(progress.files_scanned.load(), files) << "counted files were not all inserted";

        const FileNode* stable = child_named(result.root, "stable");
        ASSERT_NE(stable, nullptr);
        ASSERT_EQ(scan_test::dump(*stable), stable_dump) << "round " << round;
        const FileNode* churn = child_named(result.root, "churn");
        ASSERT_NE(churn, nullptr);
        ASSERT_TRUE(every_file_sized(*churn, {0, CHURN_SIZE})) << "round " << round;
    }
}

}  // namespace
