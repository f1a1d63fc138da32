// fault_fs SOURCE MOUNTPOINT: serves the folder SOURCE at MOUNTPOINT through FUSE as it is,
// read and write, except where a name on a call's path asks for a fault; the names, and how a
// test mounts it, are in fault_mount.hpp. Runs in the foreground until it is unmounted or gets
// SIGTERM (or the process that started it ends). SIGUSR1 lets every hanging call go, and every
// later one. Standard output gets "ready" once the kernel has the mount, then one line
// "hang <call> <path>" as each call begins to hang.
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <fuse_lowlevel.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

enum class Call {
    STAT,
    LIST,
    OPEN,
    READ,
    CREATE,
    WRITE,
    FSYNC,
    RENAME,
    REMOVE,
    SETATTR,
    FALLOCATE
};

constexpr std::array<std::pair<std::string_view, Call>, 11> CALL_NAMES{{
    {"stat", Call::STAT},
    {"list", Call::LIST},
    {"open", Call::OPEN},
    {"read", Call::READ},
    {"create", Call::CREATE},
    {"write", Call::WRITE},
    {"fsync", Call::FSYNC},
    {"rename", Call::RENAME},
    {"remove", Call::REMOVE},
    {"setattr", Call::SETATTR},
    {"fallocate", Call::FALLOCATE},
}};

constexpr int HANG = 0;  // a fault's error number when it hangs instead of failing

constexpr std::array<std::pair<std::string_view, int>, 6> FAULT_NAMES{{
    {"hang", HANG},
    {"eio", EIO},
    {"eacces", EACCES},
    {"eperm", EPERM},
    {"enospc", ENOSPC},
    {"eopnotsupp", EOPNOTSUPP},
}};

struct Fault {
    int error = HANG;
    std::optional<Call> call;   // none: every call
    std::optional<off_t> from;  // writes: the byte it begins at
    bool last = false;          // named by the path's last component
};

struct Server {
    std::string source;
    std::mutex lock;
    std::condition_variable changed;
    bool released = false;
};

Server& server() {
    return *static_cast<Server*>(fuse_get_context()->private_data);
}

template <class Value, std::size_t N>
std::optional<Value> look_up(const std::array<std::pair<std::string_view, Value>, N>& table,
                             std::string_view name) {
    for (const auto& [key, value] : table) {
        if (key == name) return value;
    }
    return std::nullopt;
}

// "<fault>[-<call>[-<byte>]]", read from the part of `name` before its first ".".
std::optional<Fault> fault_named(std::string_view name) {
    name = name.substr(0, name.find('.'));
    std::vector<std::string_view> parts;
    for (std::size_t dash; (dash = name.find('-')) != std::string_view::npos;) {
        parts.push_back(name.substr(0, dash));
        name.remove_prefix(dash + 1);
    }
    parts.push_back(name);
    Fault fault;
    const auto error = look_up(FAULT_NAMES, parts[0]);
    if (!error || parts.size() > 3) return std::nullopt;
    fault.error = *error;
    if (parts.size() >= 2) {
        fault.call = look_up(CALL_NAMES, parts[1]);
        if (!fault.call) return std::nullopt;
    }
    if (parts.size() == 3) {
        if (fault.call != Call::WRITE || parts[2].empty() ||
            parts[2].find_first_not_of("0123456789") != std::string_view::npos) {
            return std::nullopt;
        }
        fault.from = std::strtoll(std::string(parts[2]).c_str(), nullptr, 10);
    }
    return fault;
}

std::vector<Fault> faults_on(std::string_view path) {
    std::vector<Fault> faults;
    while (!path.empty()) {
        const std::size_t start = path.find_first_not_of('/');
        if (start == std::string_view::npos) break;
        path.remove_prefix(start);
        const std::size_t end = std::min(path.find('/'), path.size());
        if (auto fault = fault_named(path.substr(0, end))) {
            fault->last = end == path.size();
            faults.push_back(*fault);
        }
        path.remove_prefix(end);
    }
    return faults;
}

bool applies(const Fault& fault, Call call) {
    if (!fault.call) return !(call == Call::STAT && fault.last && fault.error != HANG);
    // A full disk refuses to reserve what it could not write.
    return *fault.call == call ||
           (call == Call::FALLOCATE && *fault.call == Call::WRITE && fault.error == ENOSPC);
}

const char* call_name(Call call) {
    for (const auto& [name, value] : CALL_NAMES) {
        if (value == call) return name.data();
    }
    return "?";
}

// Waits until the hang is let go (0) or the file system ends (ENOTCONN), telling the test.
int hang(Call call, const char* path) {
    fuse_session* session = fuse_get_session(fuse_get_context()->fuse);
    Server& s = server();
    std::unique_lock hold(s.lock);
    if (s.released) return 0;
    const std::string notice = std::string("hang ") + call_name(call) + " " + path + "\n";
    (void)!::write(STDOUT_FILENO, notice.data(), notice.size());
    while (!s.released) {
        if (fuse_session_exited(session)) return -ENOTCONN;
        s.changed.wait_for(hold, std::chrono::milliseconds(50));
    }
    return 0;
}

// What a call on `path` meets: 0 to go on, or minus the error it fails with. A call on the
// bytes [offset, offset + *length) has `length` cut to what lies before a fault beginning
// past `offset`.
int hit(Call call, const char* path, off_t offset = 0, std::size_t* length = nullptr) {
    for (const Fault& fault : faults_on(path)) {
        if (!applies(fault, call)) continue;
        if (fault.error == HANG) {
            if (const int result = hang(call, path); result != 0) return result;
            continue;
        }
        if (fault.from && length != nullptr && offset < *fault.from) {
            *length =
                std::min<std::size_t>(*length, static_cast<std::size_t>(*fault.from - offset));
            continue;
        }
        return -fault.error;
    }
    return 0;
}

std::string source_path(const char* path) {
    return server().source + path;
}

int result_of(int returned) {
    return returned < 0 ? -errno : 0;
}

// What is made through the mount belongs to whoever made it, as on a local disk.
void give_to_caller(const std::string& path) {
    const fuse_context* context = fuse_get_context();
    (void)::lchown(path.c_str(), context->uid, context->gid);
}

void* init(fuse_conn_info* connection, fuse_config* config) {
    // Every call reaches the file system, so that every one meets its fault.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->use_ino = 1;
    config->hard_remove = 1;  // a removed open file leaves no hidden name behind
    // A folder's listing reads no attributes of the names it lists.
    connection->want &= ~static_cast<unsigned>(FUSE_CAP_READDIRPLUS);
    (void)!::write(STDOUT_FILENO, "ready\n", 6);
    return fuse_get_context()->private_data;
}

int get_attributes(const char* path, struct stat* attributes, fuse_file_info* file) {
    if (const int r = hit(Call::STAT, path)) return r;
    if (file != nullptr) return result_of(::fstat(static_cast<int>(file->fh), attributes));
    return result_of(::lstat(source_path(path).c_str(), attributes));
}

int read_link(const char* path, char* buffer, std::size_t size) {
    if (const int r = hit(Call::STAT, path)) return r;
    const ssize_t got = ::readlink(source_path(path).c_str(), buffer, size - 1);
    if (got < 0) return -errno;
    buffer[got] = '\0';
    return 0;
}

int open_dir(const char* path, fuse_file_info* file) {
    if (const int r = hit(Call::LIST, path)) return r;
    DIR* dir = ::opendir(source_path(path).c_str());
    if (dir == nullptr) return -errno;
    file->fh = reinterpret_cast<std::uintptr_t>(dir);
    return 0;
}

int read_dir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset,
             fuse_file_info* file, fuse_readdir_flags /*flags*/) {
    if (const int r = hit(Call::LIST, path)) return r;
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

int make_node(const char* path, mode_t mode, dev_t device) {
    if (const int r = hit(Call::CREATE, path)) return r;
    const std::string source = source_path(path);
    if (::mknod(source.c_str(), mode, device) != 0) return -errno;
    give_to_caller(source);
    return 0;
}

int make_dir(const char* path, mode_t mode) {
    if (const int r = hit(Call::CREATE, path)) return r;
    const std::string source = source_path(path);
    if (::mkdir(source.c_str(), mode) != 0) return -errno;
    give_to_caller(source);
    return 0;
}

int make_symlink(const char* target, const char* path) {
    if (const int r = hit(Call::CREATE, path)) return r;
    const std::string source = source_path(path);
    if (::symlink(target, source.c_str()) != 0) return -errno;
    give_to_caller(source);
    return 0;
}

int make_link(const char* existing, const char* path) {
    if (const int r = hit(Call::CREATE, path)) return r;
    return result_of(::link(source_path(existing).c_str(), source_path(path).c_str()));
}

int remove_file(const char* path) {
    if (const int r = hit(Call::REMOVE, path)) return r;
    return result_of(::unlink(source_path(path).c_str()));
}

int remove_dir(const char* path) {
    if (const int r = hit(Call::REMOVE, path)) return r;
    return result_of(::rmdir(source_path(path).c_str()));
}

int rename_entry(const char* from, const char* to, unsigned int flags) {
    if (const int r = hit(Call::RENAME, from)) return r;
    if (const int r = hit(Call::RENAME, to)) return r;
    return result_of(
        ::renameat2(AT_FDCWD, source_path(from).c_str(), AT_FDCWD, source_path(to).c_str(), flags));
}

int change_mode(const char* path, mode_t mode, fuse_file_info* file) {
    if (const int r = hit(Call::SETATTR, path)) return r;
    if (file != nullptr) return result_of(::fchmod(static_cast<int>(file->fh), mode));
    return result_of(::chmod(source_path(path).c_str(), mode));
}

int change_owner(const char* path, uid_t owner, gid_t group, fuse_file_info* file) {
    if (const int r = hit(Call::SETATTR, path)) return r;
    if (file != nullptr) return result_of(::fchown(static_cast<int>(file->fh), owner, group));
    return result_of(::lchown(source_path(path).c_str(), owner, group));
}

int change_size(const char* path, off_t size, fuse_file_info* file) {
    if (const int r = hit(Call::SETATTR, path)) return r;
    if (file != nullptr) return result_of(::ftruncate(static_cast<int>(file->fh), size));
    return result_of(::truncate(source_path(path).c_str(), size));
}

int change_times(const char* path, const struct timespec times[2], fuse_file_info* file) {
    if (const int r = hit(Call::SETATTR, path)) return r;
    if (file != nullptr) return result_of(::futimens(static_cast<int>(file->fh), times));
    return result_of(::utimensat(AT_FDCWD, source_path(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int open_file(const char* path, fuse_file_info* file) {
    if (const int r = hit(Call::OPEN, path)) return r;
    const int fd = ::open(source_path(path).c_str(), file->flags);
    if (fd < 0) return -errno;
    file->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

int create_file(const char* path, mode_t mode, fuse_file_info* file) {
    if (const int r = hit(Call::CREATE, path)) return r;
    const std::string source = source_path(path);
    const int fd = ::open(source.c_str(), file->flags | O_CREAT, mode);
    if (fd < 0) return -errno;
    give_to_caller(source);
    file->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

int read_file(const char* path, char* buffer, std::size_t size, off_t offset,
              fuse_file_info* file) {
    if (const int r = hit(Call::READ, path)) return r;
    const ssize_t got = ::pread(static_cast<int>(file->fh), buffer, size, offset);
    return got < 0 ? -errno : static_cast<int>(got);
}

int write_file(const char* path, const char* bytes, std::size_t size, off_t offset,
               fuse_file_info* file) {
    if (const int r = hit(Call::WRITE, path, offset, &size)) return r;
    const ssize_t put = ::pwrite(static_cast<int>(file->fh), bytes, size, offset);
    return put < 0 ? -errno : static_cast<int>(put);
}

int file_system_figures(const char* path, struct statvfs* figures) {
    return result_of(::statvfs(source_path(path).c_str(), figures));
}

int release_file(const char* /*path*/, fuse_file_info* file) {
    ::close(static_cast<int>(file->fh));
    return 0;
}

int sync_file(const char* path, int data_only, fuse_file_info* file) {
    if (const int r = hit(Call::FSYNC, path)) return r;
    const int fd = static_cast<int>(file->fh);
    return result_of(data_only != 0 ? ::fdatasync(fd) : ::fsync(fd));
}

int sync_dir(const char* path, int /*data_only*/, fuse_file_info* file) {
    if (const int r = hit(Call::FSYNC, path)) return r;
    return result_of(::fsync(::dirfd(reinterpret_cast<DIR*>(file->fh))));
}

int reserve(const char* path, int mode, off_t offset, off_t length, fuse_file_info* file) {
    std::size_t reach = static_cast<std::size_t>(length);
    if (const int r = hit(Call::FALLOCATE, path, offset, &reach)) return r;
    if (reach < static_cast<std::size_t>(length)) return -ENOSPC;
    return result_of(::fallocate(static_cast<int>(file->fh), mode, offset, length));
}

fuse_operations operations() {
    fuse_operations ops{};
    ops.getattr = get_attributes;
    ops.readlink = read_link;
    ops.mknod = make_node;
    ops.mkdir = make_dir;
    ops.unlink = remove_file;
    ops.rmdir = remove_dir;
    ops.symlink = make_symlink;
    ops.rename = rename_entry;
    ops.link = make_link;
    ops.chmod = change_mode;
    ops.chown = change_owner;
    ops.truncate = change_size;
    ops.open = open_file;
    ops.read = read_file;
    ops.write = write_file;
    ops.statfs = file_system_figures;
    ops.release = release_file;
    ops.fsync = sync_file;
    ops.opendir = open_dir;
    ops.readdir = read_dir;
    ops.releasedir = release_dir;
    ops.fsyncdir = sync_dir;
    ops.init = init;
    ops.create = create_file;
    ops.utimens = change_times;
    ops.fallocate = reserve;
    return ops;
}

// SIGUSR1, taken by a thread of its own rather than a handler, so that the hanging calls can
// be woken with a condition variable.
void release_on_signal(Server& s, sigset_t signals) {
    std::thread([&s, signals] {
        while (true) {
            int signal = 0;
            if (::sigwait(&signals, &signal) != 0) continue;
            {
                const std::lock_guard hold(s.lock);
                s.released = true;
            }
            s.changed.notify_all();
        }
    }).detach();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fault_fs SOURCE MOUNTPOINT\n");
        return 2;
    }
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives the test that mounted it
    char* source = ::realpath(argv[1], nullptr);
    if (source == nullptr) {
        std::fprintf(stderr, "fault_fs: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    static Server chosen;
    chosen.source = source;
    std::free(source);
    if (chosen.source == "/") chosen.source.clear();  // paths asked for begin with "/"
    ::umask(0);                                       // the kernel has applied the caller's already
    // A test that stops reading the notices must not stop the file system.
    ::fcntl(STDOUT_FILENO, F_SETFL, ::fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGUSR1);
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // in every thread started from here on
    release_on_signal(chosen, signals);
    std::vector<char*> args{argv[0], argv[2], const_cast<char*>("-f"), const_cast<char*>("-o")};
    std::string options =
        "allow_other,default_permissions,fsname=fault_fs,subtype=fault_fs,max_threads=64";
    args.push_back(options.data());
    const fuse_operations ops = operations();
    return fuse_main(static_cast<int>(args.size()), args.data(), &ops, &chosen);
}
