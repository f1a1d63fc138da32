// The desktop's commands as Linux runs them: the opener found on the PATH is a script of the
// test's that records its arguments and says and returns what the test chose; the file manager
// is a service of the test's on a session bus of its own.
#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop.hpp"
#include "temp_dir.hpp"

extern char** environ;

namespace {

using tarvok::gui::DesktopCommand;
using tarvok::gui::native_desktop_commands;
using tarvok::testing::TempDir;
using Outcome = std::optional<std::string>;

// An environment variable set for the test and put back after it.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Runs `command` on `path` and waits for its reply, however long the desktop takes.
Outcome run(const DesktopCommand& command, const std::string& path) {
    auto promise = std::make_shared<std::promise<Outcome>>();
    std::future<Outcome> reply = promise->get_future();
    command(path, [promise](Outcome failure) { promise->set_value(std::move(failure)); });
    return reply.get();
}

// A folder on the front of the PATH holding the test's `xdg-open`, which writes its arguments,
// each ended by a zero byte, to `arguments`, writes `says` to its standard error and exits with
// `status`.
class FakeOpener {
public:
    FakeOpener() : path_("PATH", dir_.path().string() + ":" + std::getenv("PATH")) {}

    void answer(const std::string& says, int status) {
        const auto said = dir_.path() / "says";
        std::ofstream(said) << says;
        const auto script = dir_.path() / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\n"
                              << "for a; do printf '%s\\0' \"$a\"; done >'" << arguments_file()
                              << "'\ncat '" << said.string() << "' >&2\nexit " << status << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    void remove() { std::filesystem::remove(dir_.path() / "xdg-open"); }

    // What the opener was started with; none when it was not started.
    [[nodiscard]] std::optional<std::vector<std::string>> arguments() const {
        std::ifstream in(arguments_file(), std::ios::binary);
        if (!in) return std::nullopt;
        const std::string all{std::istreambuf_iterator<char>(in), {}};
        std::vector<std::string> out;
        for (std::size_t at = 0; at < all.size();) {
            const std::size_t end = all.find('\0', at);
            out.push_back(all.substr(at, end - at));
            at = end + 1;
        }
        return out;
    }
    [[nodiscard]] const std::filesystem::path& folder() const { return dir_.path(); }

private:
    [[nodiscard]] std::string arguments_file() const {
        return (dir_.path() / "arguments").string();
    }

    TempDir dir_{"tarvok-opener"};
    ScopedVariable path_;
};

// A session bus of the test's own, named in DBUS_SESSION_BUS_ADDRESS while it runs.
class PrivateBus {
public:
    PrivateBus() {
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // Nothing of the test's own output: a daemon left behind by a test that died would
        // keep it open, and whoever runs the tests waiting for its end.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        const std::string config = "--config-file=" + config_file();
        char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>(config.c_str()),
                        const_cast<char*>("--nofork"), const_cast<char*>("--print-address"),
                        nullptr};
        const int spawned =
            ::posix_spawnp(&daemon_, "dbus-daemon", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0) {
            ::close(out[0]);
            daemon_ = 0;
            return;
        }
        // The daemon prints its address once it listens.
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n') address_.push_back(c);
        ::close(out[0]);
        variable_.emplace("DBUS_SESSION_BUS_ADDRESS", address_);
    }
    ~PrivateBus() {
        variable_.reset();
        if (daemon_ > 0) {
            ::kill(daemon_, SIGTERM);
            ::waitpid(daemon_, nullptr, 0);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    [[nodiscard]] bool running() const { return !address_.empty(); }
    [[nodiscard]] const std::string& address() const { return address_; }

private:
    // A bus that starts no services on demand: only what the test puts on it answers.
    std::string config_file() {
        const auto file = dir_.path() / "bus.conf";
        std::ofstream(file) << "<busconfig><type>session</type>"
                               "<listen>unix:dir="
                            << dir_.path().string()
                            << "</listen>"
                               "<auth>EXTERNAL</auth>"
                               "<policy context=\"default\"><allow send_destination=\"*\"/>"
                               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                               "</busconfig>";
        return file.string();
    }

    TempDir dir_{"tarvok-bus"};
    pid_t daemon_ = 0;
    std::string address_;
    std::optional<ScopedVariable> variable_;
};

constexpr const char* FILE_MANAGER_INTERFACE =
    "<node><interface name='org.freedesktop.FileManager1'>"
    "<method name='ShowItems'><arg type='as' direction='in'/><arg type='s' direction='in'/>"
    "</method></interface></node>";

// A file manager on the bus that records the items it is asked to show.
class FakeFileManager {
public:
    explicit FakeFileManager(const std::string& address)
        : context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)) {
        std::promise<bool> ready;
        std::future<bool> started = ready.get_future();
        thread_ = std::thread([this, address, &ready] { serve(address, ready); });
        ready_ = started.get();
    }
    ~FakeFileManager() {
        // Quit from inside the loop, which may not have begun to run yet.
        if (ready_) {
            g_main_context_invoke(
                context_,
                [](gpointer loop) {
                    g_main_loop_quit(static_cast<GMainLoop*>(loop));
                    return G_SOURCE_REMOVE;
                },
                loop_);
        }
        thread_.join();
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }
    FakeFileManager(const FakeFileManager&) = delete;
    FakeFileManager& operator=(const FakeFileManager&) = delete;

    [[nodiscard]] bool ready() const { return ready_; }
    [[nodiscard]] std::vector<std::vector<std::string>> calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                        const gchar* method, GVariant* parameters, GDBusMethodInvocation* call,
                        gpointer self) {
        auto& manager = *static_cast<FakeFileManager*>(self);
        if (std::string(method) == "ShowItems") {
            const gchar** uris = nullptr;
            const gchar* startup = nullptr;
            g_variant_get(parameters, "(^a&s&s)", &uris, &startup);
            std::vector<std::string> items;
            for (const gchar** u = uris; u != nullptr && *u != nullptr; ++u) items.emplace_back(*u);
            g_free(uris);
            std::lock_guard lock(manager.mutex_);
            manager.calls_.push_back(std::move(items));
        }
        g_dbus_method_invocation_return_value(call, nullptr);
    }

    // Owns the file manager's name on the bus; whether it does.
    static bool take_name(GDBusConnection* bus) {
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 4u),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (reply == nullptr) return false;
        guint32 answer = 0;
        g_variant_get(reply, "(u)", &answer);
        g_variant_unref(reply);
        return answer == 1;  // the primary owner
    }

    // Calls are dispatched in the context that was the thread's default when the object was
    // registered: this thread's loop.
    void serve(const std::string& address, std::promise<bool>& ready) {
        g_main_context_push_thread_default(context_);
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(FILE_MANAGER_INTERFACE, nullptr);
        const GDBusInterfaceVTable vtable{on_call, nullptr, nullptr, {}};
        const bool owned = bus != nullptr && info != nullptr &&
                           g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1",
                                                             info->interfaces[0], &vtable, this,
                                                             nullptr, nullptr) != 0 &&
                           take_name(bus);
        ready.set_value(owned);
        if (owned) g_main_loop_run(loop_);
        if (info != nullptr) g_dbus_node_info_unref(info);
        if (bus != nullptr) {
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        g_main_context_pop_thread_default(context_);
    }

    GMainContext* context_;
    GMainLoop* loop_;
    std::thread thread_;
    bool ready_ = false;
    std::mutex mutex_;
    std::vector<std::vector<std::string>> calls_;
};

// Names a shell would read as anything but one word.
const std::vector<std::string> AWKWARD_NAMES = {
    "plain.txt", "two  spaces", "quote's \"both\"", "$(touch pwned) `x` ;ls|cat&", "-rf",
    "*",         "line\nfeed",  "\xC3\xA9t\xE9",  // ill-formed UTF-8: bytes as they are
};

TEST(DesktopLinux, OpenHandsTheOpenerThePathAloneAsOneArgument) {
    FakeOpener opener;
    opener.answer("", 0);
    const DesktopCommand open = native_desktop_commands().open;
    for (const std::string& name : AWKWARD_NAMES) {
        SCOPED_TRACE(name);
        const std::string path = (opener.folder() / name).string();
        EXPECT_EQ(run(open, path), std::nullopt);
        EXPECT_EQ(opener.arguments(), std::vector<std::string>{path});
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "pwned"));
    EXPECT_FALSE(std::filesystem::exists(opener.folder() / "pwned"));

    // A relative path goes out absolute: the opener runs elsewhere, and "-rf" is no option.
    EXPECT_EQ(run(open, "-rf"), std::nullopt);
    EXPECT_EQ(opener.arguments(),
              std::vector<std::string>{(std::filesystem::current_path() / "-rf").string()});
}

TEST(DesktopLinux, AFailedOpenGivesWhatTheOpenerSaidOrHowItEnded) {
    FakeOpener opener;
    const DesktopCommand open = native_desktop_commands().open;
    const std::string path = (opener.folder() / "a.unknown").string();
    opener.answer("xdg-open: no method available for opening 'a.unknown'", 3);
    EXPECT_EQ(run(open, path), "xdg-open: no method available for opening 'a.unknown'");
    opener.answer("", 4);
    EXPECT_EQ(run(open, path), "xdg-open exited with status 4");
    // A warning on the way does not make a success a failure.
    opener.answer("some warning", 0);
    EXPECT_EQ(run(open, path), std::nullopt);
    opener.remove();
    const ScopedVariable only_the_fake("PATH", opener.folder().string());
    EXPECT_EQ(run(open, path), "xdg-open: No such file or directory (os error 2)");
}

TEST(DesktopLinux, ShowAsksTheFileManagerAndElseOpensTheFolder) {
    PrivateBus bus;
    if (!bus.running()) GTEST_SKIP() << "no dbus-daemon to start a bus of the test's own";
    FakeOpener opener;
    opener.answer("", 0);
    const DesktopCommand show = native_desktop_commands().show_in_file_manager;
    const std::string path =
        (opener.folder() / "sub dir" / "r\xC3\xA9sum\xC3\xA9 100%.txt").string();
    const std::string uri =
        "file://" + opener.folder().string() + "/sub%20dir/r%C3%A9sum%C3%A9%20100%25.txt";
    {
        FakeFileManager manager(bus.address());
        ASSERT_TRUE(manager.ready());
        EXPECT_EQ(run(show, path), std::nullopt);
        EXPECT_EQ(manager.calls(), std::vector<std::vector<std::string>>{{uri}});
        EXPECT_EQ(opener.arguments(), std::nullopt);
    }
    // No file manager on the bus: the folder holding the entry is opened instead.
    EXPECT_EQ(run(show, path), std::nullopt);
    EXPECT_EQ(opener.arguments(), std::vector<std::string>{(opener.folder() / "sub dir").string()});
    // No bus at all: the same.
    const ScopedVariable no_bus("DBUS_SESSION_BUS_ADDRESS",
                                "unix:path=" + (opener.folder() / "no-bus").string());
    opener.answer("xdg-open: no method available for opening the folder", 3);
    EXPECT_EQ(run(show, path), "xdg-open: no method available for opening the folder");
}

}  // namespace
