/*
 * Writes the rectangles of laid-out widgets into a probe found through ImGui's user data pointer,
 * and does nothing when that pointer is null.
 */
#include "widgets/widget_probe.hpp"

namespace tarvok::gui {
namespace {

WidgetProbe* installed_probe() {
    // The cast is unchecked, so UserData must hold a WidgetProbe or null and nothing else.
    return static_cast<WidgetProbe*>(ImGui::GetIO().UserData);
}

WidgetProbe* region_probe() {
    WidgetProbe* probe = installed_probe();
    return probe != nullptr && probe->regions ? probe : nullptr;
}

}  // namespace

void probe_last_item(const char* label) {
    if (WidgetProbe* probe = installed_probe()) {
        // A repeated label overwrites the earlier rectangle, and nothing here empties the map
        // between frames.
        probe->rects[label] = {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
    }
}

bool probing_regions() {
    return region_probe() != nullptr;
}

void probe_region_item(const char* label) {
    if (WidgetProbe* probe = region_probe()) {
        probe->rects[label] = {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
    }
}

void probe_region(const std::string& label, ImVec2 min, ImVec2 max) {
    if (WidgetProbe* probe = region_probe()) probe->rects[label] = {min, max};
}

void probe_region_window(const char* label) {
    if (WidgetProbe* probe = region_probe()) {
        const ImVec2 pos = ImGui::GetWindowPos();
        const ImVec2 size = ImGui::GetWindowSize();
        // ImGui gives a size, the probe stores corners: position (10, 20) and size (300, 200) end
        // at (310, 220).
        probe->rects[label] = {pos, {pos.x + size.x, pos.y + size.y}};
    }
}

AccessRecorder* access_recorder() {
    WidgetProbe* probe = installed_probe();
    // A recorder that is attached but not recording counts as none, so callers need only test for
    // null.
    return probe != nullptr && probe->access != nullptr && probe->access->recording()
               ? probe->access
               : nullptr;
}

}  // namespace tarvok::gui
