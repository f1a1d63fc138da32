#pragma once

#include <memory>
#include <vector>

#include "access/access_tree.hpp"

struct GLFWwindow;

namespace tarvok::gui {

// The window as the system's accessibility layer shows it to assistive technologies: on Linux
// the AT-SPI 2 bus, through ATK objects made for the tree and the atk-bridge that serves them;
// on Windows UI Automation, a provider behind the window's WM_GETOBJECT
// (access_bridge_<system>.cpp). Made, used and destroyed on the window's thread, while the
// window is open.
//
// While nothing listens the frames record nothing and the bridge costs them nothing. Once an
// assistive technology has asked about the window or subscribed to its events, listening()
// holds: each frame then records its tree and hands it to publish(), which announces what
// changed since the tree before; what the technology asks of the nodes (a click, a row
// selected) is taken with take_requests() and handed to the next frame, which acts on it as
// on the mouse. Between frames the bridge answers from the latest tree, without drawing.
//
// The window calls serve() after each wait for events and at the start of each frame: it
// answers what came in meanwhile and says whether a frame should follow (a request came, or
// listening began). On Linux the bus is served through GLib's main context on this thread; a
// watcher thread wakes the window's wait (glfwPostEmptyEvent) when the bus has something or a
// GLib timer is due, so an idle window stays asleep until then. On Windows the questions come
// as window messages, which the wait delivers itself.
class AccessBridge {
public:
    // Null when there is no accessibility layer to join: on Linux no session bus or no AT-SPI
    // bus (or NO_AT_BRIDGE=1, the toolkits' common switch), on Windows no UI Automation.
    static std::unique_ptr<AccessBridge> join(GLFWwindow* window);
    ~AccessBridge();
    AccessBridge(const AccessBridge&) = delete;
    AccessBridge& operator=(const AccessBridge&) = delete;

    [[nodiscard]] bool listening() const;
    // The tree of the frame just laid out, at `seconds` on a steady clock.
    void publish(AccessTree tree, double seconds);
    [[nodiscard]] std::vector<AccessRequest> take_requests();
    // Answers what came in; true when a frame should follow.
    bool serve();

    struct System;

private:
    explicit AccessBridge(std::unique_ptr<System> system);
    std::unique_ptr<System> system_;
};

}  // namespace tarvok::gui
