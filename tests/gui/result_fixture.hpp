#pragma once

#include <imgui.h>
#include <toolkit_internals.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "headless.hpp"
#include "survey/directory_survey.hpp"
#include "text/glyph_advances.hpp"
#include "tree/file_node.hpp"
#include "views/result_area.hpp"
#include "widgets/theme.hpp"

// `n` sizes falling from 2^40 by a `1/divisor` share each step: over several orders of
// magnitude, so a treemap gets tiles large enough for labels and a crowd thinner than a pixel.
inline std::vector<std::uint64_t> spread_sizes(std::size_t n, std::uint64_t divisor) {
    std::vector<std::uint64_t> sizes;
    std::uint64_t s = 1ull << 40;
    for (std::size_t i = 0; i < n; ++i) {
        sizes.push_back(s);
        s = s - s / divisor - 1;
    }
    return sizes;
}

// A small scanned tree and the frame-loop state around the result area.
struct ResultFixture {
    tarvok::FileNode root;
    std::string location = "root";
    std::size_t selected = 0;
    tarvok::gui::NavigationRequests requests;
    tarvok::gui::ResultCache cache;
    tarvok::PartsPool survey_pool{tarvok::gui::SURVEY_PARTS_MOST};
    tarvok::gui::PanelImage* image = nullptr;  // where the treemap is kept, if anywhere
    tarvok::gui::KeyboardFocus focus;

    // Children of the root: "c<i>" with the given sizes; those in `dirs` are directories with
    // one file inside.
    explicit ResultFixture(const std::vector<std::uint64_t>& sizes,
                           const std::vector<std::size_t>& dirs = {}) {
        root = tarvok::make_root("/scan/root");
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            std::string name = "c";
            name += std::to_string(i);
            const bool is_dir = std::find(dirs.begin(), dirs.end(), i) != dirs.end();
            if (is_dir) {
                tarvok::insert_file(root, name + "/inner.bin", sizes[i]);
            } else {
                tarvok::insert_file(root, name, sizes[i]);
            }
        }
        tarvok::compute_sizes(root);
        // Keep the given order: the views never sort.
    }

    // Lays out the result area in a window covering the display, as the frame loop does.
    void draw() {
        requests = {};
        const ImGuiIO& io = ImGui::GetIO();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        // The panels paint no background: they lie on the program's, which is their colour.
        ImGui::PushStyleColor(ImGuiCol_WindowBg, tarvok::gui::PANEL_BACKGROUND);
        ImGui::Begin("result", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings);
        ImGui::PopStyleColor();
        // Made every frame: tests change names in place.
        const tarvok::gui::DirectorySurvey survey = tarvok::gui::survey_directory(
            root.children, tarvok::gui::GlyphAdvances::current(), survey_pool);
        const tarvok::gui::ResultView view{root, survey, root, 2, location, false};
        tarvok::gui::draw_result_area(view, selected, requests, cache, focus, image);
        ImGui::End();
    }

    auto drawer() {
        return [this] { draw(); };
    }

    // A request survives only the frame that made it; keep the last one seen.
    template <class Ui>
    tarvok::gui::NavigationRequests double_click(Ui& ui, ImVec2 pos) {
        tarvok::gui::NavigationRequests seen;
        ui.double_click(pos, [&] {
            draw();
            if (requests.pending_navigation) seen.pending_navigation = requests.pending_navigation;
            seen.go_up_requested |= requests.go_up_requested;
        });
        return seen;
    }
};

// Centre of the Name cell of body row `row` in the one table of the frame.
inline ImVec2 name_cell_centre(int row) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ImGuiTable* table = g.Tables.TryGetMapData(0);
    const float top = table->OuterRect.Min.y + 20.0f;
    return ImVec2(table->Columns[0].MinX + 20.0f, top + 20.0f * static_cast<float>(row) + 10.0f);
}

inline ImVec2 centre_of(const ImRect& r) {
    return r.GetCenter();
}
