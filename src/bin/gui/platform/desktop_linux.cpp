#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "base/path_rules.hpp"
#include "base/utf8.hpp"
#include "platform/desktop.hpp"
#include "system/executor.hpp"
#include "system/os_error.hpp"

extern char** environ;

namespace tarvok::gui {
namespace {

constexpr const char* OPENER = "xdg-open";
// Of what the opener says on its standard error, the start is kept for the user; the rest is
// read and dropped, so that a program it starts in the foreground never blocks on a full pipe.
constexpr std::size_t KEPT_ERROR_BYTES = 2048;

// The desktop's programs are started from elsewhere than this process's current folder, and a
// name starting with '-' would read as an option: every path goes out absolute.
std::string absolute(const std::string& path) {
    if (path.starts_with('/')) return path;
    std::string here(4096, '\0');
    while (::getcwd(here.data(), here.size()) == nullptr) {
        if (errno != ERANGE) return path;
        here.resize(here.size() * 2);
    }
    here.resize(std::char_traits<char>::length(here.c_str()));
    return join_path(here, path);
}

// Reads `fd` to its end, keeping the first KEPT_ERROR_BYTES.
std::string read_to_end(int fd) {
    std::string kept;
    char buffer[4096];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        const auto room = KEPT_ERROR_BYTES - std::min(kept.size(), KEPT_ERROR_BYTES);
        kept.append(buffer, std::min(static_cast<std::size_t>(n), room));
    }
    while (!kept.empty() && (kept.back() == '\n' || kept.back() == ' ')) kept.pop_back();
    return to_utf8_lossy(kept);
}

int wait_for(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

// Runs `program` with `argument` and no other, as its own words, and waits until it has ended
// and closed its standard error: nothing when it exited with 0, else what it said there, or
// how it ended when it said nothing. Its standard input is empty; it inherits no descriptor of
// ours but standard output.
std::optional<std::string> run_to_end(const char* program, const std::string& argument) {
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return os_error_message(errno);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // Whatever signals the asking thread blocks, the program starts with none blocked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    std::string own_argument = argument;
    char* argv[] = {const_cast<char*>(program), own_argument.data(), nullptr};
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, program, &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    if (spawned != 0) {
        ::close(pipe_ends[0]);
        return std::string(program) + ": " + os_error_message(spawned);
    }
    std::string said = read_to_end(pipe_ends[0]);
    ::close(pipe_ends[0]);
    const int status = wait_for(child);
    if (status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
    if (!said.empty()) return said;
    if (status >= 0 && WIFEXITED(status)) {
        return std::string(program) + " exited with status " + std::to_string(WEXITSTATUS(status));
    }
    if (status >= 0 && WIFSIGNALED(status)) {
        return std::string(program) + " was ended by signal " + std::to_string(WTERMSIG(status));
    }
    return std::string(program) + ": " + os_error_message(errno);
}

// Takes the error's message and frees it.
std::string taken_message(GError* error) {
    std::string text = error != nullptr ? to_utf8_lossy(error->message) : "unknown error";
    if (error != nullptr) g_error_free(error);
    return text;
}

// Asks the file manager on the session bus to show `path` selected in its folder. A connection
// of its own, closed again, for a call made once in a while: nothing of the bus stays with the
// process, and the bus named by the environment at the time is the one asked.
std::optional<std::string> show_items(const std::string& path) {
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
    if (uri == nullptr) return taken_message(error);
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (address == nullptr) {
        g_free(uri);
        return taken_message(error);
    }
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
    if (bus == nullptr) {
        g_free(uri);
        return taken_message(error);
    }
    const gchar* uris[] = {uri, nullptr};
    GVariant* answer = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    g_free(uri);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    if (answer == nullptr) return taken_message(error);
    g_variant_unref(answer);
    return std::nullopt;
}

void open_entry(const std::string& path, DesktopReply reply) {
    run_apart(
        [path = absolute(path), reply = std::move(reply)] { reply(run_to_end(OPENER, path)); });
}

// Where no file manager takes the call, the folder is opened as any folder is; why the file
// manager did not answer is then beside the point.
void show_entry(const std::string& path, DesktopReply reply) {
    run_apart([path = absolute(path), reply = std::move(reply)] {
        if (!show_items(path)) {
            reply(std::nullopt);
            return;
        }
        reply(run_to_end(OPENER, containing_folder(path)));
    });
}

}  // namespace

DesktopCommands native_desktop_commands() {
    return {open_entry, show_entry};
}

const char* show_in_file_manager_words() {
    return "Show in File Manager";
}

}  // namespace tarvok::gui
