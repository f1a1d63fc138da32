#pragma once

#include <grp.h>
#include <unistd.h>

#include <string>

#include "child_process.hpp"

namespace tarvok::testing {

// Unprivileged users, each with a group of the same number and no others.
inline constexpr uid_t NOBODY = 65534;
inline constexpr uid_t ANOTHER_USER = 65533;

// Runs `scenario` in a child process as an unprivileged user (the tests run as root, whom
// nothing is denied) and returns the text it reported.
template <class Scenario>
std::string as_nobody(Scenario&& scenario) {
    return in_child_process([&]() -> std::string {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(NOBODY, NOBODY, NOBODY) != 0 ||
            ::setresuid(NOBODY, NOBODY, NOBODY) != 0) {
            return "could not drop privileges";
        }
        return scenario();
    });
}

// Makes `user` the effective user of a child process of root's (in_child_process), so that two
// users can act in turn, as two users' programs meet in a shared folder: the real and saved
// user stay root, so the next call can switch again. What the kernel checks and what a new
// file belongs to follow the effective user; 0 is root again. False where it cannot switch.
inline bool act_as(uid_t user) {
    return ::seteuid(0) == 0 && ::setgroups(0, nullptr) == 0 && ::setegid(user) == 0 &&
           ::seteuid(user) == 0;
}

}  // namespace tarvok::testing
