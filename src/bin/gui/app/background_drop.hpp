#pragma once

#include <memory>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

namespace tarvok::gui {

// Destroys `value` on a detached thread, so that freeing a scanned tree of millions of nodes
// never stalls a frame. When no thread can be started it is destroyed here instead.
template <class T>
void drop_in_background(T&& value) {
    auto holder = std::make_unique<std::decay_t<T>>(std::forward<T>(value));
    try {
        std::thread([held = std::move(holder)]() mutable { held.reset(); }).detach();
    } catch (const std::system_error&) {
        // The thread's copy of the task, and with it the value, is already gone.
    }
}

}  // namespace tarvok::gui
