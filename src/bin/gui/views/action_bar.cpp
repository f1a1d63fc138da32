/*
 * Draws two buttons side by side and reports a press through the caller's references; the export
 * and the reset themselves happen elsewhere. The flags are only ever set to true here, so clearing
 * them is left to the caller.
 */
#include "views/action_bar.hpp"

#include <imgui.h>

#include <string>

#include "text/icons.hpp"
#include "text/text_style.hpp"
#include "widgets/button.hpp"

namespace tarvok::gui {

void draw_action_bar(const FileNode& scanned_root, bool& export_requested,
                     std::optional<FileNode>& export_root, bool& reset_requested,
                     KeyboardFocus& focus) {
    // Static, so each label is joined from icon and words once, on the first call, and not again
    // every frame.
    static const std::string export_label = std::string(icon::EXPORT_CSV) + " Export CSV";
    static const std::string new_scan_label = std::string(icon::NEW_SCAN) + " New Scan";
    vertical_space(6.0f);
    if (button(export_label.c_str(), FocusStop::ExportCsv, focus)) {
        export_requested = true;
        export_root = scanned_root;
    }
    ImGui::SameLine();
    if (button(new_scan_label.c_str(), FocusStop::NewScan, focus)) reset_requested = true;
}

}  // namespace tarvok::gui
