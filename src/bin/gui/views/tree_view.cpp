#include "views/tree_view.hpp"

#include <imgui.h>
#include <toolkit_internals.hpp>

#include <algorithm>
#include <array>
#include <string>

#include "base/size_text.hpp"
#include "text/entry_access.hpp"
#include "text/entry_text.hpp"
#include "text/line_text.hpp"
#include "text/text_style.hpp"
#include "widgets/access_widgets.hpp"
#include "widgets/table_keys.hpp"
#include "widgets/theme.hpp"
#include "widgets/widget_probe.hpp"

namespace tarvok::gui {
namespace {

constexpr float ROW_HEIGHT = 20.0f;
constexpr float NAME_COLUMN_WIDTH = 300.0f;
constexpr float NAME_MIN_WIDTH = 100.0f;
constexpr float SIZE_COLUMN_WIDTH = 80.0f;
constexpr float MIN_SCROLLING_HEIGHT = 200.0f;
enum Column : int { NAME, SIZE, TYPE };

constexpr ImGuiTableFlags TABLE_FLAGS = ImGuiTableFlags_RowBg | ImGuiTableFlags_Resizable |
                                        ImGuiTableFlags_ScrollX | ImGuiTableFlags_ScrollY |
                                        ImGuiTableFlags_SizingFixedFit;

// The result area asks for the columns' widths before the panel the table sits in is laid out,
// so the table goes by an id of its own rather than one derived from that panel's.
ImGuiID table_id() {
    return ImHashStr("tree_table");
}

float text_width(const std::string& text) {
    return ImGui::CalcTextSize(text.c_str()).x;
}

// Widest cell contents of the directory's columns, the headers' titles included.
struct WidestCells {
    float name;
    float size;
    float type;
};

WidestCells widest_cells(const DirectorySurvey& survey) {
    FileNode directory;
    directory.is_dir = true;
    return {survey.widest_name, std::max(survey.widest_size, text_width("Size")),
            text_width(type_cell_text(directory))};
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

struct ColumnWidths {
    float name;
    float size;
    float type;
};

// Narrowest each column may be: its widest cell, the header's title included, and Name never
// under 100 points. Type always has room for "Directory", so that the panel keeps its width
// between a directory of files and one of directories.
ColumnWidths column_minimum(const WidestCells& widest) {
    return {std::max(NAME_MIN_WIDTH, widest.name), widest.size, widest.type};
}

// Between two columns' contents: the cell padding on either side of the one-point line that a
// table with resizable columns draws between them.
float column_gap() {
    constexpr float BORDER = 1.0f;
    return 2.0f * ImGui::GetStyle().CellPadding.x + BORDER;
}

// Name and Size as the user left them (at their initial widths until dragged), Type at its
// narrowest; none under its minimum.
ColumnWidths column_widths(const WidestCells& widest) {
    const ColumnWidths min = column_minimum(widest);
    float name = NAME_COLUMN_WIDTH;
    float size = SIZE_COLUMN_WIDTH;
    if (const ImGuiTable* table = ImGui::TableFindByID(table_id())) {
        if (table->Columns[NAME].WidthRequest > 0.0f) name = table->Columns[NAME].WidthRequest;
        if (table->Columns[SIZE].WidthRequest > 0.0f) size = table->Columns[SIZE].WidthRequest;
    }
    return {std::max(name, min.name), std::max(size, min.size), min.type};
}

float side_by_side(const ColumnWidths& widths) {
    return widths.name + widths.size + widths.type + 2.0f * column_gap();
}

// A column laid out wider than the user left it, for the cells of the directory shown: the table
// keeps the user's width, so that Name narrows again in a directory of shorter names.
struct Widened {
    int column;
    float kept;  // the user's width
    float laid;  // this frame's
};

Widened widen(int column, float min_width) {
    ImGuiTableColumn& c = ImGui::GetCurrentTable()->Columns[column];
    const Widened widened{column, c.WidthRequest, std::max(c.WidthRequest, min_width)};
    c.WidthRequest = widened.laid;
    return widened;
}

// After the layout the user's width goes back, unless the layout itself changed the column's (a
// double click on its edge fits it to its cells): that becomes the user's width.
void restore(const Widened& widened) {
    ImGuiTableColumn& c = ImGui::GetCurrentTable()->Columns[widened.column];
    if (c.WidthRequest == widened.laid) c.WidthRequest = widened.kept;
}

// Type takes what Name and Size leave of the table's visible width, never less than its widest
// cell; together they may then be wider than the table, which scrolls sideways.
float type_width(float min_width) {
    const ImGuiTable& table = *ImGui::GetCurrentTable();
    const float visible = table.InnerWindow->InnerRect.GetWidth();
    const float rest = visible - table.Columns[NAME].WidthRequest -
                       table.Columns[SIZE].WidthRequest - 2.0f * column_gap();
    return std::max(min_width, IM_TRUNC(rest));
}

// Sets the columns up for this frame; what it returns goes to restore() once they are laid out.
std::array<Widened, 2> setup_columns(const WidestCells& widest) {
    const ColumnWidths min = column_minimum(widest);
    ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_WidthFixed, NAME_COLUMN_WIDTH);
    ImGui::TableSetupColumn("Size", ImGuiTableColumnFlags_WidthFixed, SIZE_COLUMN_WIDTH);
    const std::array<Widened, 2> widened = {widen(NAME, min.name), widen(SIZE, min.size)};
    // A fixed column without a handle takes the width it is set up with, frame by frame.
    const float type = type_width(min.type);
    ImGui::TableSetupColumn(
        "Type", ImGuiTableColumnFlags_WidthFixed | ImGuiTableColumnFlags_NoResize, type);
    ImGui::GetCurrentTable()->Columns[TYPE].WidthRequest = type;
    ImGui::TableSetupScrollFreeze(0, 1);
    return widened;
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

// What the pointer did to the Name cells of the frame, and where the selected one lies.
struct RowClicks {
    bool primary = false;                   // a click or double click
    bool secondary = false;                 // a right click, which asks for the row's menu
    std::optional<ImVec2> selected_corner;  // bottom left of the selected row's Name cell
};

// A right click selects the row as a click does.
void name_cell(const FileNode& directory, int row, std::size_t& selected_index,
               std::optional<FileNode>& pending_navigation, RowClicks& clicks) {
    const auto index = static_cast<std::size_t>(row);
    const FileNode& child = directory.children[index];
    const ImVec2 text_pos = ImGui::GetCursorScreenPos();
    ImGui::PushID(row);
    // The name is drawn beside an anonymous selectable: names are never parsed as labels.
    const bool clicked =
        ImGui::Selectable("##name", selected_index == index, ImGuiSelectableFlags_AllowDoubleClick);
    if (clicked) {
        selected_index = index;
        if (child.is_dir && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
            pending_navigation = child;
        }
    }
    const bool secondary = ImGui::IsItemClicked(ImGuiMouseButton_Right);
    if (secondary) selected_index = index;
    clicks.primary |= clicked;
    clicks.secondary |= secondary;
    if (probing_regions()) probe_region_item(("row " + std::to_string(index)).c_str());
    ImGui::PopID();
    // A selected cell is framed and lettered in the selection's outline colour.
    const bool selected = selected_index == index;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    if (selected) {
        draw->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                      ImGui::GetColorU32(ImGuiCol_NavHighlight));
    }
    add_name_cell(*draw, text_pos,
                  ImGui::GetColorU32(selected ? ImGuiCol_NavHighlight : ImGuiCol_Text), child);
    if (selected) {
        clicks.selected_corner = ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y);
    }
}

// A label, recorded for a probe as "<what> <row>" where its text was laid out.
void plain_cell(const std::string& text, const char* what, int row) {
    plain_text(text);
    if (!probing_regions()) return;
    probe_region_item((std::string(what) + " " + std::to_string(row)).c_str());
}

// `first_top` becomes where row 0's top lies, as the rows laid out show it.
RowClicks body_rows(const FileNode& directory, std::size_t& selected_index,
                    std::optional<FileNode>& pending_navigation, float& first_top) {
    RowClicks clicks;
    // The cells are the table's items to a screen reader, not lines of their own.
    const AccessMuted cells;
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(directory.children.size()), ROW_HEIGHT);
    while (clipper.Step()) {
        for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
            const FileNode& child = directory.children[static_cast<std::size_t>(row)];
            ImGui::TableNextRow(ImGuiTableRowFlags_None, ROW_HEIGHT);
            ImGui::TableNextColumn();
            name_cell(directory, row, selected_index, pending_navigation, clicks);
            if (row == clipper.DisplayStart) {
                first_top = ImGui::GetItemRectMin().y - ROW_HEIGHT * static_cast<float>(row);
            }
            ImGui::TableNextColumn();
            plain_cell(format_size(child.size), "size", row);
            ImGui::TableNextColumn();
            plain_cell(type_cell_text(child), "type", row);
        }
    }
    return clicks;
}

// As tall as its rows, and the sideways scroll bar below them when the columns need one, up to
// the space left; once it scrolls, never under 200 points.
float table_height(std::size_t rows, bool sideways) {
    const float content = ROW_HEIGHT * static_cast<float>(rows + 1) +
                          (sideways ? ImGui::GetStyle().ScrollbarSize : 0.0f);
    const float available = ImGui::GetContentRegionAvail().y;
    return content <= available ? content : std::max(available, MIN_SCROLLING_HEIGHT);
}

// What the keys of the frame do to the table while it has the focus: a move key moves the
// selection among `page` rows in view and returns the row to bring into view; Enter on a
// directory asks to enter it.
std::optional<std::size_t> answer_keys(const FileNode& directory, std::size_t page,
                                       const FrameKeys& keys, std::size_t& selected_index,
                                       std::optional<FileNode>& pending_navigation) {
    const ChildList& children = directory.children;
    if (keys.move && !children.empty()) {
        selected_index = moved_selection(selected_index, children.size(), page, *keys.move);
        return selected_index;
    }
    if (keys.enter && selected_index < children.size() && children[selected_index].is_dir) {
        pending_navigation = children[selected_index];
    }
    return std::nullopt;
}

// Scrolls the body, when needed, so that body row `row` is whole in the `body` points of rows
// shown below the header.
void scroll_into_view(std::size_t row, float body) {
    const ImGuiTable* table = ImGui::TableFindByID(table_id());
    const float scroll = table != nullptr ? table->InnerWindow->Scroll.y : 0.0f;
    const float top = ROW_HEIGHT * static_cast<float>(row);
    ImGui::SetNextWindowScroll(
        ImVec2(-1.0f, std::min(std::max(scroll, top + ROW_HEIGHT - body), top)));
}

// The rows as a screen reader is shown them, and what it asked of them: a row selected as a
// click selects it, a directory's row entered as a double click enters it.
void answer_access(const FileNode& directory, float first_top, std::size_t& selected_index,
                   std::optional<FileNode>& pending_navigation, KeyboardFocus& focus) {
    const ImGuiTable& table = *ImGui::GetCurrentTable();
    RowPlaces places;
    places.first_top = first_top;
    places.row_height = ROW_HEIGHT;
    places.column_edges = {table.Columns[NAME].MinX, table.Columns[SIZE].MinX,
                           table.Columns[TYPE].MinX, table.Columns[TYPE].MaxX};
    const ImRect& clip = table.InnerClipRect;
    places.visible = {clip.Min.x, std::max(clip.Min.y, table.OuterRect.Min.y + ROW_HEIGHT),
                      clip.Max.x, clip.Max.y};
    const ChildList& children = directory.children;
    const std::optional<std::size_t> selected =
        selected_index < children.size() ? std::optional(selected_index) : std::nullopt;
    const AccessAsk asked = access_items(
        AccessRole::Table, "Tree View", entry_rows(directory, places), ENTRY_COLUMNS, selected,
        focus.has(FocusStop::Table), table.OuterRect.Min, table.OuterRect.Max);
    if (asked.focus) focus.request(FocusStop::Table, true);
    for (const auto& row : {asked.select, asked.enter}) {
        if (!row || *row >= children.size()) continue;
        selected_index = *row;
        focus.request(FocusStop::Table, false);
    }
    if (asked.enter && *asked.enter < children.size() && children[*asked.enter].is_dir) {
        pending_navigation = children[*asked.enter];
    }
}

}  // namespace

float tree_view_width(const DirectorySurvey& survey) {
    return side_by_side(column_widths(widest_cells(survey))) + ImGui::GetStyle().ScrollbarSize;
}

void draw_tree_view(const FileNode& directory, const DirectorySurvey& survey,
                    std::size_t& selected_index, std::optional<FileNode>& pending_navigation,
                    std::optional<EntryMenuRequest>& menu, KeyboardFocus& focus) {
    heading_text("Tree View");
    ImGui::Separator();
    const WidestCells widest = widest_cells(survey);
    // Rows are exactly ROW_HEIGHT tall with their text centred in them.
    const float pad_y = std::max((ROW_HEIGHT - ImGui::GetTextLineHeight()) * 0.5f, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(ImGui::GetStyle().CellPadding.x, pad_y));
    ImGui::PushStyleColor(ImGuiCol_TableRowBg, stripe_color());
    ImGui::PushStyleColor(ImGuiCol_TableRowBgAlt, IM_COL32(0, 0, 0, 0));
    const bool sideways = side_by_side(column_widths(widest)) > ImGui::GetContentRegionAvail().x;
    const ImVec2 size(0.0f, table_height(directory.children.size(), sideways));
    if (focus.has(FocusStop::Table)) {
        const float body =
            size.y - ROW_HEIGHT - (sideways ? ImGui::GetStyle().ScrollbarSize : 0.0f);
        const auto page = static_cast<std::size_t>(std::max(body / ROW_HEIGHT, 1.0f));
        if (const auto row =
                answer_keys(directory, page, focus.keys(), selected_index, pending_navigation)) {
            scroll_into_view(*row, body);
        }
    }
    if (ImGui::BeginTableEx("tree_table", table_id(), 3, TABLE_FLAGS, size)) {
        const std::array<Widened, 2> widened = setup_columns(widest);
        header_row();  // lays the columns out
        for (const Widened& w : widened) restore(w);
        float first_top = 0.0f;
        const RowClicks clicks =
            body_rows(directory, selected_index, pending_navigation, first_top);
        if (recording_access()) {
            answer_access(directory, first_top, selected_index, pending_navigation, focus);
        }
        const ImRect outer = ImGui::GetCurrentTable()->OuterRect;
        probe_region("tree_table", outer.Min, outer.Max);
        ImGui::EndTable();
        // A click on a row gives the table the keyboard focus, unshown, as the mouse left it.
        if (clicks.primary || clicks.secondary) focus.request(FocusStop::Table, false);
        if (clicks.secondary) {
            menu = EntryMenuRequest{};
        } else if (focus.has(FocusStop::Table) && focus.keys().menu &&
                   selected_index < directory.children.size()) {
            // Below the selected row's name, or at the table's corner when it is out of view.
            menu = EntryMenuRequest{clicks.selected_corner.value_or(outer.Min)};
        }
        focus.stop(FocusStop::Table, outer.Min, outer.Max);
    }
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar();
}

}  // namespace tarvok::gui
