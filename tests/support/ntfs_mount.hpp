#pragma once

// A real NTFS volume in an image file of the test's own, made by mkntfs and filled through an
// ntfs-3g mount (FUSE), as Debian's ntfs-3g package provides them. Where they or FUSE are
// missing, `unavailable()` says why, for the test to be skipped.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "temp_dir.hpp"

extern char** environ;

namespace tarvok::testing {

// Runs a program found on the PATH (or in /usr/sbin, where mkntfs lives) with `args`, no shell
// between; its exit status, or -1.
inline int run_program(const std::vector<std::string>& args, bool quiet = true) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    std::string program = args.front();
    if (program.find('/') == std::string::npos &&
        ::access(("/usr/sbin/" + program).c_str(), X_OK) == 0)
        program = "/usr/sbin/" + program;
    pid_t pid = 0;
    const int spawned =
        ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class NtfsMount {
public:
    // Why no volume can be made and mounted here, or nothing when one can.
    static std::optional<std::string> unavailable() {
        if (::access("/dev/fuse", R_OK | W_OK) != 0) return "no FUSE device (/dev/fuse)";
        if (run_program({"mkntfs", "--version"}) < 0) return "mkntfs is missing (ntfs-3g)";
        if (run_program({"ntfs-3g", "--version"}) < 0) return "ntfs-3g is missing";
        return std::nullopt;
    }

    // An empty volume of `mib` MiB with clusters of `cluster` bytes, mounted for writing at
    // mount(). `ok()` says whether that worked.
    NtfsMount(const TempDir& dir, std::uint64_t mib, std::uint32_t cluster)
        : image_(dir / "volume.img"), mount_(dir / "mnt") {
        ::mkdir(mount_.c_str(), 0755);
        { std::ofstream image(image_, std::ios::binary); }
        ::truncate(image_.c_str(), static_cast<off_t>(mib << 20));
        ok_ = run_program({"mkntfs", "-F", "-q", "-Q", "-s", "512", "-c", std::to_string(cluster),
                           image_}) == 0 &&
              mount(false);
    }
    NtfsMount(const NtfsMount&) = delete;
    NtfsMount& operator=(const NtfsMount&) = delete;
    ~NtfsMount() {
        if (mounted_) unmount();
    }

    [[nodiscard]] bool ok() const { return ok_; }
    [[nodiscard]] const std::string& mount_point() const { return mount_; }
    [[nodiscard]] std::string operator/(const std::string& relative) const {
        return mount_ + "/" + relative;
    }

    // Mounts again read-only: what the walk then sees is what the image holds, every change
    // written out, and ntfs-3g shows reparse points set through it as links only after this.
    bool remount_read_only() { return unmount() && mount(true); }

    // A test scanning the whole system at the same time may hold a directory of the volume
    // open for a moment, and the volume is busy until it lets go: tried again for a while.
    bool unmount() {
        for (int attempt = 0; attempt < 100; ++attempt) {
            mounted_ = run_program({"umount", mount_}) != 0;
            if (!mounted_) return true;
            ::usleep(50000);
        }
        return false;
    }

    // The whole image, once unmounted.
    [[nodiscard]] std::vector<std::uint8_t> bytes() const {
        std::ifstream in(image_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    bool mount(bool read_only) {
        const std::string options = read_only ? "ro" : "rw,streams_interface=windows,compression";
        mounted_ = run_program({"ntfs-3g", "-o", options, image_, mount_}) == 0;
        return mounted_;
    }

    std::string image_;
    std::string mount_;
    bool ok_ = false;
    bool mounted_ = false;
};

}  // namespace tarvok::testing
