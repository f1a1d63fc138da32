#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

namespace tarvok::testing {

// Runs `work` on a thread whose stack is far too small for recursion that follows the depth of
// a 10,000-level tree, so any such recursion crashes the test instead of passing by luck on a
// generous main-thread stack. Returns false when the thread could not be started.
inline bool run_on_small_stack(std::function<void()> work, std::size_t stack_bytes = 256 * 1024) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    const bool sized = pthread_attr_setstacksize(&attr, stack_bytes) == 0;
    pthread_t thread;
    const auto entry = [](void* arg) -> void* {
        (*static_cast<std::function<void()>*>(arg))();
        return nullptr;
    };
    const bool started = sized && pthread_create(&thread, &attr, entry, &work) == 0;
    pthread_attr_destroy(&attr);
    return started && pthread_join(thread, nullptr) == 0;
}

}  // namespace tarvok::testing
