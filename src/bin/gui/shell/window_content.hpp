#pragma once

#include <imgui.h>

#include <string>
#include <vector>

namespace tarvok::gui {

// What the window shows: laid out anew every frame the window draws.
class WindowContent {
public:
    virtual ~WindowContent() = default;

    // One frame, between ImGui::NewFrame and ImGui::Render.
    virtual void update() = 0;

    // Items were dropped on the window (their paths, as the window system gives them) since the
    // last frame; the next update() sees them.
    virtual void dropped(std::vector<std::string> paths) = 0;

    // Whether the next frame shows something new without input, so that the window must keep
    // drawing (a scan's count that moved, a picture painted over several frames). What comes
    // from other threads (a layout done, a call on storage answered) does not count: they ring
    // the Wake the window gave the content instead, and the window waits for that meanwhile.
    [[nodiscard]] virtual bool changing() const = 0;

    // The opaque colour the window is cleared to before the content is drawn over it, so that
    // the content paints no background of its own across the window: a software renderer pays
    // for every layer of pixels, and a full-window layer costs more than all the rest.
    [[nodiscard]] virtual ImU32 background() const = 0;
};

}  // namespace tarvok::gui
