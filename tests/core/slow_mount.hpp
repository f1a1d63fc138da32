#pragma once

// A folder seen through the slow file system (bench/slow_fs), for the tests of scans whose
// calls wait on the storage.

#include <linux/magic.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace scan_test {

// Mounts `source` read-only at `mount_point`, an empty folder, adding `delay` to every lookup,
// attribute read and directory read, and `hang` more to those on a path through a name
// "hang", and unmounts it when it goes. Where FUSE cannot be used
// (the program was not built, there is no /dev/fuse, or mounting is not allowed) nothing is
// mounted and why_not() says why.
class SlowMount {
public:
    SlowMount(const std::string& source, std::string mount_point, std::chrono::microseconds delay,
              std::chrono::milliseconds hang = {})
        : mount_point_(std::move(mount_point)) {
#ifndef TARVOK_SLOW_FS
        static_cast<void>(source);
        static_cast<void>(delay);
        static_cast<void>(hang);
        why_not_ = "the slow file system was not built (no libfuse3-dev)";
#else
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            why_not_ = "/dev/fuse cannot be used here";
            return;
        }
        // It returns once the mount is in place, and serves it from the background.
        const std::string micros = std::to_string(delay.count());
        const std::string millis = std::to_string(hang.count());
        if (run({TARVOK_SLOW_FS, source.c_str(), mount_point_.c_str(), micros.c_str(),
                 millis.c_str(), nullptr}) != 0) {
            why_not_ = "the slow file system could not be mounted";
            return;
        }
        struct statfs fs {};
        mounted_ = ::statfs(mount_point_.c_str(), &fs) == 0 && fs.f_type == FUSE_SUPER_MAGIC;
        if (!mounted_) why_not_ = "the slow file system did not appear at its mount point";
#endif
    }
    SlowMount(const SlowMount&) = delete;
    SlowMount& operator=(const SlowMount&) = delete;
    // Unmounting ends the program serving it. Root unmounts directly; anyone else through
    // fuse3's helper.
    ~SlowMount() {
        if (!mounted_ || ::umount2(mount_point_.c_str(), 0) == 0) return;
        run({"fusermount3", "-u", "-z", mount_point_.c_str(), nullptr});
    }

    [[nodiscard]] bool mounted() const {
        return mounted_;
    }
    [[nodiscard]] const std::string& why_not() const {
        return why_not_;
    }

private:
    // Runs a program with these arguments, no shell between; returns its exit status.
    static int run(std::initializer_list<const char*> arguments) {
        std::vector<char*> argv;
        for (const char* argument : arguments) argv.push_back(const_cast<char*>(argument));
        pid_t pid = 0;
        if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string mount_point_;
    bool mounted_ = false;
    std::string why_not_;
};

}  // namespace scan_test
