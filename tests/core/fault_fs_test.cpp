// The fault file system that the tests of failing storage stand on: the names choose the
// faults as fault_mount.hpp says, and a hang holds a call until it is let go.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fault_fs/fault_mount.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using tarvok::testing::FaultMount;
using tarvok::testing::TempDir;

// Zero and any descriptor count as success. On failure errno is read here, so a caller must make
// no other system call between the failed one and this.
std::string outcome(int result) {
    return result >= 0 ? "ok" : std::strerror(errno);
}

// The names a folder lists, in order, or why it cannot be listed.
std::string list(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return std::strerror(errno);
    // The set sorts the names, since readdir promises no order, so the expected text can be fixed.
    std::set<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        // Skips "." and "..", and hidden names with them, so an empty folder gives an empty text
        // rather than an error.
        if (entry->d_name[0] != '.') names.insert(entry->d_name);
    }
    ::closedir(dir);
    std::string text;
    // A space follows each name, the last one too: files a and b give "a b ".
    for (const std::string& name : names) text += name + " ";
    return text;
}

std::string stat_of(const std::string& path) {
    struct stat info {};
    return outcome(::lstat(path.c_str(), &info));
}

std::string create(const std::string& path) {
    // O_EXCL makes an existing name fail, so "ok" means that a new file was made.
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    // Closing only a valid descriptor leaves the errno of a failed open untouched for outcome().
    if (fd >= 0) ::close(fd);
    return outcome(fd);
}

// How many of ten bytes a file takes at `offset`, or why none.
std::string write_ten(const std::string& path, off_t offset) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    // A single call with no retry, so that a short write shows up as its count.
    const ssize_t written = ::pwrite(fd, "0123456789", 10, offset);
    // The text is taken before the close, which may change errno.
    const std::string text = written >= 0 ? std::to_string(written) : std::strerror(errno);
    ::close(fd);
    return text;
}

class FaultFs : public ::testing::Test {
protected:
    // Builds the tree directly in source, before the mount exists, so the faults its names ask for
    // cannot get in the way of making it. A skip here keeps the test body from running.
    void SetUp() override {
        for (const char* folder :
             {"source/hang-list", "source/eio/inner", "source/eio.2", "source/eiox",
              "source/eio-stat", "source/eacces-create", "source/enospc-write-5", "mount"}) {
            fs::create_directories(dir_.path() / folder);
        }
        for (const char* file :
             {"hang-list/a", "hang-list/b", "eacces-create/kept", "enospc-write-5/kept"}) {
            std::ofstream(dir_.path() / "source" / file) << "x";
        }
        mount_.emplace(dir_ / "source", dir_ / "mount");
        if (!mount_->mounted()) GTEST_SKIP() << mount_->why_not();
    }
    // Drops the mount while the folders it stands on still exist; dir_ goes only later, with the
    // fixture.
    void TearDown() override { mount_.reset(); }

    // Leads through the mount, where the faults apply, not to the same entry in source.
    [[nodiscard]] std::string at(const std::string& relative) const {
        return dir_ / ("mount/" + relative);
    }

    TempDir dir_;
    std::optional<FaultMount> mount_;
};

TEST_F(FaultFs, NamesChooseTheFault) {
    struct Case {
        const char* name;
        std::function<std::string()> call;
        const char* expected;
    };
    // The last two cases meet at byte 5: ten bytes from offset 0 fit only as bytes 0 to 4, which
    // gives "5", and from offset 5 none fits, so the call fails.
    const std::vector<Case> cases = {
        {"a bare error's name is found", [&] { return stat_of(at("eio")); }, "ok"},
        {"but cannot be listed", [&] { return list(at("eio")); }, "Input/output error"},
        {"nor anything below it reached", [&] { return stat_of(at("eio/inner")); },
         "Input/output error"},
        {"what follows a dot does not count", [&] { return list(at("eio.2")); },
         "Input/output error"},
        {"a longer word is no fault", [&] { return list(at("eiox")); }, ""},
        {"a fault of one call", [&] { return stat_of(at("eio-stat")); }, "Input/output error"},
        {"no file can be made", [&] { return create(at("eacces-create/new")); },
         "Permission denied"},
        {"while what is there can be written",
         [&] { return write_ten(at("eacces-create/kept"), 0); }, "10"},
        {"a write across the full byte is cut short",
         [&] { return write_ten(at("enospc-write-5/kept"), 0); }, "5"},
        {"and one past it fails", [&] { return write_ten(at("enospc-write-5/kept"), 5); },
         "No space left on device"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.name;
}

TEST_F(FaultFs, AHangingCallWaitsUntilItIsLetGo) {
    // Atomic because both threads use it during the hang; the plain string is read only after the
    // join.
    std::atomic<bool> returned = false;
    std::string listed;
    std::thread lister([&] {
        listed = list(at("hang-list"));
        returned = true;
    });
    // The notice comes while the call is held, so it cannot have returned yet.
    EXPECT_EQ(mount_->next_hang(), "list /hang-list");
    EXPECT_FALSE(returned);
    EXPECT_EQ(stat_of(at("hang-list")), "ok");  // other calls go on meanwhile
    // Must come before the join, which would otherwise wait for a listing that is still held.
    mount_->release();
    lister.join();
    EXPECT_EQ(listed, "a b ");
    EXPECT_EQ(list(at("hang-list")), "a b ");  // and later ones never hang
}

}  // namespace
