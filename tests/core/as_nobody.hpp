#pragma once

#include <grp.h>
#include <unistd.h>

#include <string>

#include "child_process.hpp"

namespace tarvok::testing {

// Runs `scenario` in a child process as an unprivileged user (the tests run as root, whom
// nothing is denied) and returns the text it reported.
template <class Scenario>
std::string as_nobody(Scenario&& scenario) {
    constexpr uid_t NOBODY = 65534;
    return in_child_process([&]() -> std::string {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(NOBODY, NOBODY, NOBODY) != 0 ||
            ::setresuid(NOBODY, NOBODY, NOBODY) != 0) {
            return "could not drop privileges";
        }
        return scenario();
    });
}

}  // namespace tarvok::testing
