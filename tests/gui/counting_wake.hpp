#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "shell/wake.hpp"

// The window's wake as headless tests see it: every ring counted, and a wait for the next one.
class CountingWake final : public tarvok::gui::Wake {
public:
    void ring() override {
        {
            std::lock_guard lock(mutex_);
            ++rings_;
        }
        rung_.notify_all();
    }

    [[nodiscard]] int rings() {
        std::lock_guard lock(mutex_);
        return rings_;
    }

    // Whether more than `seen` rings have come; false after a minute, which only a wake that
    // never comes takes.
    bool rung_after(int seen) {
        std::unique_lock lock(mutex_);
        return rung_.wait_for(lock, std::chrono::minutes(1), [&] { return rings_ > seen; });
    }

private:
    std::mutex mutex_;
    std::condition_variable rung_;
    int rings_ = 0;
};
