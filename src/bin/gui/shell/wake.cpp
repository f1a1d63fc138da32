#include "shell/wake.hpp"

namespace tarvok::gui {

// Sequentially consistent throughout: a ring stores its news before it looks whether the window
// sleeps, and the window says it sleeps before it looks for news, so at least one of them sees
// the other.
void WindowWake::ring() {
    // Already rung since the frame began: that ring posted, or the window saw its news.
    if (news_.exchange(true)) return;
    if (!asleep_.exchange(false)) return;
    std::lock_guard lock(post_mutex_);
    if (!closed_) post_();
}

bool WindowWake::fall_asleep() {
    asleep_.store(true);
    if (!news_.load()) return true;
    asleep_.store(false);
    return false;
}

void WindowWake::close() {
    std::lock_guard lock(post_mutex_);
    closed_ = true;
}

}  // namespace tarvok::gui
