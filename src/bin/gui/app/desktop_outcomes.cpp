/*
 * Turns a failed desktop command into message text and parks it in a one-message slot, which the
 * window's thread empties under the same mutex.
 */
#include "app/desktop_outcomes.hpp"

#include <utility>

#include "text/icons.hpp"

namespace tarvok::gui {

DesktopReply DesktopOutcomes::reply_to(const std::shared_ptr<DesktopOutcomes>& outcomes,
                                       std::string command_words, std::string shown_path) {
    // The captured shared_ptr keeps the mutex and slot alive for a late reply.
    return [outcomes, words = std::move(command_words),
            path = std::move(shown_path)](std::optional<std::string> failure) {
        if (!failure) return;
        outcomes->failed(std::string(icon::ERROR) + " " + words + " failed:\n" + path + "\n" +
                         *failure);
    };
}

void DesktopOutcomes::failed(std::string message) {
    {
        std::lock_guard lock(mutex_);
        message_ = std::move(message);
    }
    // Rung after storing and unlocking, so the woken thread finds the message.
    if (wake_) wake_->ring();
}

std::optional<std::string> DesktopOutcomes::take_message() {
    std::lock_guard lock(mutex_);
    return std::exchange(message_, std::nullopt);
}

}  // namespace tarvok::gui
