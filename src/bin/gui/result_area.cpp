#include "result_area.hpp"

#include <imgui.h>

namespace tarvok::gui {

// Placeholder until the result views land: names the directory being shown.
void draw_result_area(const ResultView& view, std::size_t&, NavigationRequests&, ResultCache&) {
    ImGui::TextUnformatted("Location:");
    ImGui::SameLine();
    ImGui::TextUnformatted(view.location_text.c_str());
}

}  // namespace tarvok::gui
