#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/desktop.hpp"
#include "shell/wake.hpp"

namespace tarvok::gui {

// The outcomes of the desktop's commands (platform/desktop.hpp), which come on threads of their
// own, handed to the window's thread as the text of its message window. Shared by the
// application and every reply still due; a reply may come after the application is gone.
//
// On any thread, a reply that brings a failure keeps its message and rings `wake` (when given),
// so that a window waiting for input draws the frame that shows it. On the window's thread,
// take_message() each frame. A success says nothing and rings nothing.
class DesktopOutcomes {
public:
    explicit DesktopOutcomes(std::shared_ptr<Wake> wake) : wake_(std::move(wake)) {}

    // The reply to hand a command on the entry shown as `shown_path`; a failure becomes
    // "<icon> <command_words> failed:", the path and the system's text, each on a line.
    static DesktopReply reply_to(const std::shared_ptr<DesktopOutcomes>& outcomes,
                                 std::string command_words, std::string shown_path);

    // The message of the latest failure since the last call, if any.
    std::optional<std::string> take_message();

private:
    void failed(std::string message);

    const std::shared_ptr<Wake> wake_;
    std::mutex mutex_;  // guards what follows
    std::optional<std::string> message_;
};

}  // namespace tarvok::gui
