#pragma once

// A file system made to measure for the tests of storage that misbehaves: fault_fs
// (fault_fs.cpp) serves a source folder through FUSE as it is, read and write, except where a
// name on a call's path asks for a fault. FaultMount mounts it for the length of a test.
//
// Names. A fault is asked for by the name of a file or folder, and hits the calls on that
// name's path and on every path below it. The part of a name before its first "." is read as
//
//     <fault>[-<call>[-<byte>]]
//
// and a name that does not read so is served plainly (every name beginning with "." among
// them), so "eio", "eio.2" and "eio.photos" ask for the same fault and "eiox" for none.
//   <fault>  hang        the call does not return until release() or the end of the mount
//                        (then it fails with ENOTCONN); once released, calls go on as if the
//                        storage had never hung; next_hang() tells of each call that hangs
//            eio, eacces, eperm, enospc, eopnotsupp
//                        the call fails with that error
//   <call>   stat       looking the name up, reading its attributes or a link
//            list       opening or reading a folder
//            open       opening a file
//            read       reading a file
//            create     making a name: file, folder, link or node
//            write      writing to a file
//            fsync      writing a file or folder through to the disk
//            rename     renaming, from the path or to it
//            remove     removing a file or folder
//            setattr    changing permissions, owner, size or times
//            fallocate  reserving room for a file
//            Without a call the fault hits all of them, with one exception for the errors:
//            the name itself is still found (its lookup and attributes answer, so it is listed
//            in its folder as it is), while nothing can be done with it or below it. A bare
//            "hang" hangs that lookup too.
//   <byte>   with "write" only: the fault hits writes past that byte of a file, and one across
//            it is cut short there, as on a disk that fills; enospc-write-<byte> also refuses
//            to reserve room past it (and enospc-write refuses any).
// Several faults on one path meet a call in the path's order; closing a file or folder and
// reading the file system's figures meet none.
// For example: "hang-list" is a folder whose listing never comes while its attributes answer;
// "hang" a dead server's folder, whose very lookup never returns; "eacces" a folder that may
// not be read; "eacces-create" a folder where no file can be made while the files in it can
// be written; in "enospc-write-20000" files stop growing at 20,000 bytes.
//
// What is made through the mount belongs to whoever made it. Permissions are the kernel's to
// check, for every user (allow_other, default_permissions), so a test may act as another user
// on it. Nothing is cached: every call reaches the file system, and a folder's listing reads
// no attributes of the names it lists.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

extern char** environ;

namespace tarvok::testing {

class FaultMount {
public:
    // Serves `source` at `mount_point`, an empty folder. Where FUSE cannot be used (the file
    // system was not built, there is no /dev/fuse, or mounting is not allowed) nothing is
    // mounted, and why_not() says why, for GTEST_SKIP.
    FaultMount(const std::string& source, std::string mount_point)
        : mount_point_(std::move(mount_point)) {
#ifndef TARVOK_FAULT_FS
        static_cast<void>(source);
        why_not_ = "the fault file system was not built (no libfuse3-dev)";
#else
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            why_not_ = "/dev/fuse cannot be used here";
            return;
        }
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            why_not_ = "no pipe for the fault file system's notices";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        const char* argv[] = {TARVOK_FAULT_FS, source.c_str(), mount_point_.c_str(), nullptr};
        const int spawned = ::posix_spawn(&server_, argv[0], &actions, nullptr,
                                          const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        notices_ = fds[0];
        if (spawned != 0) {
            server_ = -1;
            why_not_ = "the fault file system could not be started";
            return;
        }
        // Its first line comes once the kernel has the mount; none if it could not mount.
        if (read_line() != "ready") {
            why_not_ = "the fault file system could not be mounted here (FUSE not allowed?)";
            ::kill(server_, SIGTERM);
            end_server();
            return;
        }
        mounted_ = true;
#endif
    }
    FaultMount(const FaultMount&) = delete;
    FaultMount& operator=(const FaultMount&) = delete;
    // Lets every hanging call go, unmounts and waits for the server to end.
    ~FaultMount() {
        if (server_ < 0) return;
        release();
        // Root unmounts directly; otherwise, or while something is still open there, the
        // server unmounts itself on SIGTERM.
        if (::umount2(mount_point_.c_str(), 0) != 0) ::kill(server_, SIGTERM);
        end_server();
    }

    [[nodiscard]] bool mounted() const {
        return mounted_;
    }
    [[nodiscard]] const std::string& why_not() const {
        return why_not_;
    }

    // Lets every hanging call go, and every later one.
    void release() {
        if (server_ > 0) ::kill(server_, SIGUSR1);
    }

    // Waits until a call begins to hang; "<call> <path>" (as <call> in the names above, the
    // path from the mount point, such as "list /hang-list"), or "" once the server has ended.
    std::string next_hang() {
        while (true) {
            std::string line = read_line();
            if (line.empty() || line.starts_with("hang "))
                return line.empty() ? "" : line.substr(5);
        }
    }

private:
    std::string read_line() {
        while (true) {
            if (const std::size_t end = buffered_.find('\n'); end != std::string::npos) {
                std::string line = buffered_.substr(0, end);
                buffered_.erase(0, end + 1);
                return line;
            }
            char chunk[512];
            const ssize_t got = notices_ < 0 ? 0 : ::read(notices_, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return {};
            buffered_.append(chunk, static_cast<std::size_t>(got));
        }
    }

    void end_server() {
        int status = 0;
        while (::waitpid(server_, &status, 0) < 0 && errno == EINTR) {
        }
        server_ = -1;
        if (notices_ >= 0) ::close(notices_);
        notices_ = -1;
    }

    std::string mount_point_;
    pid_t server_ = -1;
    int notices_ = -1;
    std::string buffered_;
    bool mounted_ = false;
    std::string why_not_;
};

}  // namespace tarvok::testing
