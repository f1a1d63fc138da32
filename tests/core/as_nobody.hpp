#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace tarvok::testing {

// Runs `scenario` in a child process as an unprivileged user (the tests run as root, whom
// nothing is denied) and returns the text it reported.
template <class Scenario>
std::string as_nobody(Scenario&& scenario) {
    constexpr uid_t NOBODY = 65534;
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        std::string report = "could not drop privileges";
        if (::setgroups(0, nullptr) == 0 && ::setresgid(NOBODY, NOBODY, NOBODY) == 0 &&
            ::setresuid(NOBODY, NOBODY, NOBODY) == 0) {
            report = scenario();
        }
        const ssize_t written = ::write(fds[1], report.data(), report.size());
        ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return report;
}

}  // namespace tarvok::testing
