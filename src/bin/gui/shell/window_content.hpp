#pragma once

namespace tarvok::gui {

// What the window shows: laid out anew every frame the window draws.
class WindowContent {
public:
    virtual ~WindowContent() = default;

    // One frame, between ImGui::NewFrame and ImGui::Render.
    virtual void update() = 0;

    // Whether what the last frame showed goes on changing without input, so that the window
    // must keep drawing (a scan's progress, a picture painted over several frames).
    [[nodiscard]] virtual bool changing() const = 0;
};

}  // namespace tarvok::gui
