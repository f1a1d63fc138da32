#include "views/tree_view.hpp"

#include <imgui.h>
#include <toolkit_internals.hpp>

#include <algorithm>
#include <string>

#include "base/size_text.hpp"
#include "text/cell_width.hpp"
#include "text/entry_text.hpp"
#include "text/text_style.hpp"
#include "text/widget_probe.hpp"
#include "views/theme.hpp"

namespace tarvok::gui {
namespace {

constexpr float ROW_HEIGHT = 20.0f;
constexpr float NAME_COLUMN_WIDTH = 300.0f;
constexpr float NAME_MIN_WIDTH = 100.0f;
constexpr float SIZE_COLUMN_WIDTH = 80.0f;
constexpr float MIN_SCROLLING_HEIGHT = 200.0f;

constexpr ImGuiTableFlags TABLE_FLAGS = ImGuiTableFlags_RowBg | ImGuiTableFlags_Resizable |
                                        ImGuiTableFlags_ScrollY | ImGuiTableFlags_SizingFixedFit;

float text_width(const std::string& text) {
    return ImGui::CalcTextSize(text.c_str()).x;
}

void refresh(TreeViewCache& cache, const ChildList& children) {
    const float font_size = ImGui::GetFontSize();
    if (cache.list.watches(children) && cache.font_size == font_size) return;
    cache = TreeViewCache{children.watch(), font_size, 0.0f, 0.0f};
    const CellWidth width;
    cache.widest_name = width.widest_name_cell(children);
    cache.widest_size = width.widest_size_cell(children);
}

// Even rows are the panel lightened by 5 per channel, as an additive grey over it would be.
ImU32 stripe_color() {
    constexpr unsigned LIGHTEN = 5;
    ImU32 color = IM_COL32_A_MASK;
    for (const int shift : {IM_COL32_R_SHIFT, IM_COL32_G_SHIFT, IM_COL32_B_SHIFT}) {
        const unsigned channel = (PANEL_BACKGROUND >> shift) & 0xFFu;
        color |= std::min(channel + LIGHTEN, 255u) << shift;
    }
    return color;
}

// A column keeps at least its widest cell: dragging it narrower stops there.
void keep_min_width(int column, float min_width) {
    ImGuiTableColumn& c = ImGui::GetCurrentTable()->Columns[column];
    if (c.WidthRequest >= 0.0f && c.WidthRequest < min_width) c.WidthRequest = min_width;
}

// Narrowest widths of the Name and Size columns: their widest cells.
struct ColumnMinimum {
    float name;
    float size;
};

ColumnMinimum column_minimum(const TreeViewCache& cache) {
    const float cell_pad = 2.0f * ImGui::GetStyle().CellPadding.x;
    return {std::max(NAME_MIN_WIDTH, cache.widest_name + cell_pad), cache.widest_size + cell_pad};
}

// Columns are not clipped to the panel: wide cells make the table wider than the panel, which
// then cuts it off at its edge.
float table_width(const TreeViewCache& cache) {
    const ColumnMinimum min = column_minimum(cache);
    FileNode directory;
    directory.is_dir = true;
    const float type_width =
        text_width(type_cell_text(directory)) + 2.0f * ImGui::GetStyle().CellPadding.x;
    return std::max(ImGui::GetContentRegionAvail().x, min.name + min.size + type_width);
}

void setup_columns(const TreeViewCache& cache) {
    const auto [name_min, size_min] = column_minimum(cache);
    ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_WidthFixed,
                            std::max(NAME_COLUMN_WIDTH, name_min));
    ImGui::TableSetupColumn("Size", ImGuiTableColumnFlags_WidthFixed,
                            std::max(SIZE_COLUMN_WIDTH, size_min));
    ImGui::TableSetupColumn("Type",
                            ImGuiTableColumnFlags_WidthStretch | ImGuiTableColumnFlags_NoResize);
    keep_min_width(0, name_min);
    keep_min_width(1, size_min);
    ImGui::TableSetupScrollFreeze(0, 1);
}

void header_row() {
    ImGui::TableNextRow(ImGuiTableRowFlags_Headers, ROW_HEIGHT);
    ImGui::PushStyleColor(ImGuiCol_Text, STRONG_TEXT_COLOR);
    for (const char* title : {"Name", "Size", "Type"}) {
        ImGui::TableNextColumn();
        ImGui::TableHeader(title);
    }
    ImGui::PopStyleColor();
}

void name_cell(const FileNode& directory, int row, std::size_t& selected_index,
               std::optional<FileNode>& pending_navigation) {
    const auto index = static_cast<std::size_t>(row);
    const FileNode& child = directory.children[index];
    const ImVec2 text_pos = ImGui::GetCursorScreenPos();
    ImGui::PushID(row);
    // The name is drawn beside an anonymous selectable: names are never parsed as labels.
    if (ImGui::Selectable("##name", selected_index == index,
                          ImGuiSelectableFlags_AllowDoubleClick)) {
        selected_index = index;
        if (child.is_dir && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
            pending_navigation = child;
        }
    }
    if (probing_regions()) probe_region_item(("row " + std::to_string(index)).c_str());
    ImGui::PopID();
    // A selected cell is framed and lettered in the selection's outline colour.
    const bool selected = selected_index == index;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    if (selected) {
        draw->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                      ImGui::GetColorU32(ImGuiCol_NavHighlight));
    }
    const std::string text = name_cell_text(child);
    draw->AddText(text_pos, ImGui::GetColorU32(selected ? ImGuiCol_NavHighlight : ImGuiCol_Text),
                  text.data(), text.data() + text.size());
}

void body_rows(const FileNode& directory, std::size_t& selected_index,
               std::optional<FileNode>& pending_navigation) {
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(directory.children.size()), ROW_HEIGHT);
    while (clipper.Step()) {
        for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
            const FileNode& child = directory.children[static_cast<std::size_t>(row)];
            ImGui::TableNextRow(ImGuiTableRowFlags_None, ROW_HEIGHT);
            ImGui::TableNextColumn();
            name_cell(directory, row, selected_index, pending_navigation);
            ImGui::TableNextColumn();
            plain_text(format_size(child.size));
            ImGui::TableNextColumn();
            plain_text(type_cell_text(child));
        }
    }
}

// As tall as its rows, up to the space left; once it scrolls, never under 200 points.
float table_height(std::size_t rows) {
    const float content = ROW_HEIGHT * static_cast<float>(rows + 1);
    const float available = ImGui::GetContentRegionAvail().y;
    return content <= available ? content : std::max(available, MIN_SCROLLING_HEIGHT);
}

}  // namespace

void draw_tree_view(const FileNode& directory, std::size_t& selected_index,
                    std::optional<FileNode>& pending_navigation, TreeViewCache& cache) {
    heading_text("Tree View");
    ImGui::Separator();
    refresh(cache, directory.children);
    // Rows are exactly ROW_HEIGHT tall with their text centred in them.
    const float pad_y = std::max((ROW_HEIGHT - ImGui::GetTextLineHeight()) * 0.5f, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(ImGui::GetStyle().CellPadding.x, pad_y));
    ImGui::PushStyleColor(ImGuiCol_TableRowBg, stripe_color());
    ImGui::PushStyleColor(ImGuiCol_TableRowBgAlt, IM_COL32(0, 0, 0, 0));
    const ImVec2 size(table_width(cache), table_height(directory.children.size()));
    if (ImGui::BeginTable("tree_table", 3, TABLE_FLAGS, size)) {
        setup_columns(cache);
        header_row();
        body_rows(directory, selected_index, pending_navigation);
        const ImRect& outer = ImGui::GetCurrentTable()->OuterRect;
        probe_region("tree_table", outer.Min, outer.Max);
        ImGui::EndTable();
    }
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar();
}

}  // namespace tarvok::gui
