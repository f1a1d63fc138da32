// slow_fs SOURCE MOUNTPOINT DELAY_MICROSECONDS [HANG_MILLISECONDS] [-f]: mounts the folder
// SOURCE read-only at MOUNTPOINT through FUSE, adding DELAY_MICROSECONDS to every lookup,
// attribute read and directory read, as a file server's round trip would, with the kernel's
// caching of names and attributes off so that every metadata call of a walk pays it. Those
// calls on a path through a name "hang" take HANG_MILLISECONDS (default 0) more, as a server
// that stopped answering would, for the tests of a walk that must not wait on it for ever.
// Returns once the mount is in place (unless -f keeps it in the foreground); unmount with
// `umount MOUNTPOINT` (root) or `fusermount3 -u MOUNTPOINT`, which ends it.
//
// What a walk asks of it, and nothing more: attributes, links, listings and the file system's
// figures. Requests are served by up to MAX_THREADS threads at once, as a server answers many
// clients, so the delay is a latency and not a limit on how many calls are in flight.
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <fuse.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr const char* MAX_THREADS = "max_threads=256";

struct Settings {
    std::string source;
    std::chrono::microseconds delay{0};
    std::chrono::milliseconds hang{0};
};

Settings& settings() {
    return *static_cast<Settings*>(fuse_get_context()->private_data);
}

// The round trip: every thread sleeps on its own, so calls in flight overlap.
void wait_round_trip(const char* path) {
    const std::chrono::microseconds delay = settings().delay;
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    const std::string_view on = path;
    if (on.ends_with("/hang") || on.find("/hang/") != std::string_view::npos)
        std::this_thread::sleep_for(settings().hang);
}

std::string source_path(const char* path) {
    return settings().source + path;
}

void* init(fuse_conn_info* /*connection*/, fuse_config* config) {
    // Every lookup and every attribute read goes to the server, as with caching turned off.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->use_ino = 1;  // the source's inode numbers, so hard links stay recognisable
    return fuse_get_context()->private_data;
}

// Called for lookups as well as for attribute reads.
int get_attributes(const char* path, struct stat* attributes, fuse_file_info* /*file*/) {
    wait_round_trip(path);
    return ::lstat(source_path(path).c_str(), attributes) == 0 ? 0 : -errno;
}

int read_link(const char* path, char* buffer, std::size_t size) {
    const ssize_t got = ::readlink(source_path(path).c_str(), buffer, size - 1);
    if (got < 0) return -errno;
    buffer[got] = '\0';
    return 0;
}

int open_dir(const char* path, fuse_file_info* file) {
    DIR* dir = ::opendir(source_path(path).c_str());
    if (dir == nullptr) return -errno;
    file->fh = reinterpret_cast<std::uintptr_t>(dir);
    return 0;
}

// One call per batch of entries the kernel asks for: each carries its position, so the next
// batch is a call of its own and pays the delay again.
int read_dir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset,
             fuse_file_info* file, fuse_readdir_flags /*flags*/) {
    wait_round_trip(path);
    DIR* dir = reinterpret_cast<DIR*>(file->fh);
    ::seekdir(dir, offset);
    while (true) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) return -errno;
        struct stat kind {};
        kind.st_ino = entry->d_ino;
        kind.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &kind, entry->d_off, static_cast<fuse_fill_dir_flags>(0)))
            return 0;
    }
}

int release_dir(const char* /*path*/, fuse_file_info* file) {
    ::closedir(reinterpret_cast<DIR*>(file->fh));
    return 0;
}

int file_system_figures(const char* path, struct statvfs* figures) {
    return ::statvfs(source_path(path).c_str(), figures) == 0 ? 0 : -errno;
}

fuse_operations operations() {
    fuse_operations ops{};
    ops.getattr = get_attributes;
    ops.readlink = read_link;
    ops.opendir = open_dir;
    ops.readdir = read_dir;
    ops.releasedir = release_dir;
    ops.statfs = file_system_figures;
    ops.init = init;
    return ops;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: slow_fs SOURCE MOUNTPOINT DELAY_MICROSECONDS [HANG_MILLISECONDS] "
                     "[-f]\n");
        return 2;
    }
    char* source = ::realpath(argv[1], nullptr);
    if (source == nullptr) {
        std::fprintf(stderr, "slow_fs: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    static Settings chosen{source, std::chrono::microseconds(std::strtoll(argv[3], nullptr, 10))};
    std::free(source);
    int next = 4;
    if (next < argc && argv[next][0] != '-')
        chosen.hang = std::chrono::milliseconds(std::strtoll(argv[next++], nullptr, 10));
    if (chosen.source == "/") chosen.source.clear();  // paths asked for begin with "/"
    // Sleeps end on time, not up to 50 microseconds late: the threads serving requests inherit it.
    ::prctl(PR_SET_TIMERSLACK, 1UL);
    std::vector<char*> args{argv[0], argv[2]};
    for (int i = next; i < argc; ++i) args.push_back(argv[i]);
    std::string options = std::string("ro,fsname=slow_fs,subtype=slow_fs,") + MAX_THREADS;
    args.push_back(const_cast<char*>("-o"));
    args.push_back(options.data());
    const fuse_operations ops = operations();
    return fuse_main(static_cast<int>(args.size()), args.data(), &ops, &chosen);
}
