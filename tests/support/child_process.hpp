#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace tarvok::testing {

// Runs `scenario` in a forked child process and returns the text it reported, so that a test
// can change what a process cannot take back (its user, its mounts, its limits) or let the
// child die mid-way. `status`, when given, receives the child's wait status.
template <class Scenario>
std::string in_child_process(Scenario&& scenario, int* status = nullptr) {
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const std::string report = scenario();
        const ssize_t written = ::write(fds[1], report.data(), report.size());
        ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0) report.append(buffer, static_cast<std::size_t>(got));
        if (got < 0 && errno != EINTR) break;
    }
    ::close(fds[0]);
    int child_status = 0;
    while (::waitpid(child, &child_status, 0) < 0 && errno == EINTR) {
    }
    if (status != nullptr) *status = child_status;
    return report;
}

}  // namespace tarvok::testing
