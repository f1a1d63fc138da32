#pragma once

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

extern char** environ;

namespace tarvok::testing {

// A fresh folder of the test's own under the system's temporary directory (TMPDIR or /tmp),
// removed with everything in it, trees deeper than any path included. When no such folder can be
// made the test fails there and then: a test must never go on writing somewhere else.
class TempDir {
public:
    explicit TempDir(std::string_view stem = "tarvok-test") {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error || !base.is_absolute()) {
            throw std::runtime_error("no temporary directory: " + error.message());
        }
        std::string pattern = (base / stem).string() + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a folder like " + pattern + ": " +
                                     std::strerror(errno));
        }
        text_ = pattern;
        path_ = pattern;
        // Readable by every user, so tests that drop privileges can reach their fixtures.
        ::chmod(text_.c_str(), 0755);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() { remove_tree(text_); }

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] const std::string& str() const { return text_; }
    [[nodiscard]] std::string operator/(std::string_view relative) const {
        return text_ + "/" + std::string(relative);
    }

private:
    // rm walks by handles, so it removes chains no path can name; the name goes to it as an
    // argument, never through a shell.
    static void remove_tree(const std::string& path) {
        const char* argv[] = {"rm", "-rf", "--", path.c_str(), nullptr};
        pid_t pid = 0;
        if (::posix_spawnp(&pid, "rm", nullptr, nullptr, const_cast<char* const*>(argv),
                           environ) != 0) {
            return;
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }

    std::string text_;
    std::filesystem::path path_;
};

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace tarvok::testing
