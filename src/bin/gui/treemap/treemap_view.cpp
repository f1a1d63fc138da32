#include "treemap/treemap_view.hpp"

#include <imgui.h>
#include <toolkit_internals.hpp>

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "text/entry_access.hpp"
#include "text/fonts.hpp"
#include "text/text_style.hpp"
#include "text/wrapped_text.hpp"
#include "treemap/tile_tooltip.hpp"
#include "treemap/treemap_paint.hpp"
#include "widgets/access_widgets.hpp"
#include "widgets/widget_probe.hpp"

namespace tarvok::gui {
namespace {

constexpr float TIP_SPACE = 6.0f;

// Press on release as usual, and again on the second press of a double click.
constexpr ImGuiButtonFlags AREA_FLAGS = static_cast<int>(ImGuiButtonFlags_MouseButtonLeft) |
                                        static_cast<int>(ImGuiButtonFlags_PressedOnClickRelease) |
                                        static_cast<int>(ImGuiButtonFlags_PressedOnDoubleClick);

PaintSetting paint_setting(const ImDrawList& dl, const PanelImage* image) {
    ImGui::PushFont(font(FontRole::Small));
    const float label_size = ImGui::GetFontSize();
    ImGui::PopFont();
    const ImGuiIO& io = ImGui::GetIO();
    return {dl._CmdHeader.ClipRect,
            font(FontRole::Small),
            label_size,
            dl._CmdHeader.TextureId,
            ImGui::GetDrawListSharedData()->TexUvWhitePixel,
            dl.Flags,
            io.DisplaySize,
            io.DisplayFramebufferScale,
            ImGui::GetColorU32(ImGuiCol_ChildBg),
            image != nullptr && image->shows_pixels() ? image->pixels_texture() : nullptr};
}

// `text` in the body font, broken into rows at the area's width where it is wider, each row
// centred, the whole centred in the area.
void centred_message(ImDrawList& dl, const ImRect& area, const char* text) {
    ImFont& font = *ImGui::GetFont();
    const float size = ImGui::GetFontSize();
    const std::string_view all(text);
    const std::vector<WrappedRow> rows = wrap_rows(font, size, all, area.GetWidth());
    const ImVec2 block = wrapped_size(rows, size);
    const ImVec2 centre = area.GetCenter();
    float y = centre.y - block.y * 0.5f;
    for (const WrappedRow& row : rows) {
        // Rounded up as ImGui rounds a text's width, so a row on its own is placed as before.
        const float width = std::floor(row.width + 0.95f);
        dl.AddText(&font, size, ImVec2(centre.x - width * 0.5f, y), MESSAGE_TEXT_COLOR,
                   all.data() + row.begin, all.data() + row.end);
        y += size;
    }
}

std::string progress_text(float progress) {
    char text[64];
    std::snprintf(text, sizeof text, DRAWING_TEXT, static_cast<int>(progress * 100.0f));
    return text;
}

void draw_progress(ImDrawList& dl, const ImRect& area, float progress) {
    centred_message(dl, area, progress_text(progress).c_str());
}

// This frame's click on the area, from the pointer; a click from the keyboard carries no pointer
// position and hits nothing.
std::optional<AreaClick> pointer_click(bool double_click) {
    const ImGuiIO& io = ImGui::GetIO();
    const bool from_pointer = io.MouseReleased[ImGuiMouseButton_Left] || double_click;
    if (!from_pointer || !ImGui::IsMousePosValid()) return std::nullopt;
    return AreaClick{io.MousePos, double_click};
}

// Returns whether the click hit a tile.
bool apply_click(const FileNode& directory, const TreemapScene& scene, const AreaClick& click,
                 std::size_t& selected_index, std::optional<FileNode>& pending_navigation) {
    const auto hit = scene.tile_at(click.at);
    if (!hit) return false;
    const auto index = static_cast<std::size_t>(scene.tiles()[*hit].child_index);
    selected_index = index;
    const FileNode& child = directory.children[index];
    if (click.double_click && child.is_dir) pending_navigation = child;
    return true;
}

// A right click on a tile selects its entry as a click does.
bool apply_right_click(bool right_clicked, const TreemapScene& scene, std::size_t& selected_index) {
    if (!right_clicked || !ImGui::IsMousePosValid()) return false;
    const auto hit = scene.tile_at(ImGui::GetIO().MousePos);
    if (!hit) return false;
    selected_index = static_cast<std::size_t>(scene.tiles()[*hit].child_index);
    return true;
}

void show_hovered_tooltip(const FileNode& directory, const TreemapScene& scene) {
    if (!ImGui::IsItemHovered()) return;
    // The tiles are named as a screen reader is shown them; what a pointer hovers it is not.
    const AccessMuted tooltip;
    const auto hit = scene.tile_at(ImGui::GetIO().MousePos);
    if (!hit) return;
    show_tile_tooltip(directory.children[scene.tiles()[*hit].child_index], scene.total());
}

// Tiles large enough to carry a name, by child index: the ones a user can point at.
void probe_named_tiles(const TreemapScene& scene) {
    if (!probing_regions()) return;
    for (std::size_t i = 0; i < scene.tiles().size(); ++i) {
        const ImRect& r = scene.rect(i);
        if (has_label_room(r)) {
            probe_region("tile " + std::to_string(scene.tiles()[i].child_index), r.Min, r.Max);
        }
    }
}

// The tiles as a screen reader is shown them, the larger ones where they lie, and what it asked
// of them: a tile selected as a click selects it, a directory's entered as a double click
// enters it.
void answer_access(const FileNode& directory, const TreemapScene& scene, const ImRect& area,
                   std::size_t& selected_index, std::optional<FileNode>& pending_navigation) {
    constexpr std::size_t MOST_PLACED = 4096;
    const std::size_t tiles = scene.laid_out() ? scene.tiles().size() : 0;
    std::vector<AccessRect> rects;
    rects.reserve(std::min(tiles, MOST_PLACED));
    for (std::size_t i = 0; i < tiles && i < MOST_PLACED; ++i) {
        const ImRect& r = scene.rect(i);
        rects.push_back({r.Min.x, r.Min.y, r.Max.x, r.Max.y});
    }
    const ChildList& children = directory.children;
    const std::optional<std::size_t> selected =
        selected_index < tiles ? std::optional(selected_index) : std::nullopt;
    const AccessAsk asked =
        access_items(AccessRole::List, "Treemap", entry_tiles(directory, tiles, std::move(rects)),
                     {}, selected, false, area.Min, area.Max);
    for (const auto& tile : {asked.select, asked.enter}) {
        if (tile && *tile < children.size()) selected_index = *tile;
    }
    if (asked.enter && *asked.enter < children.size() && children[*asked.enter].is_dir) {
        pending_navigation = children[*asked.enter];
    }
}

TileClick draw_area(const FileNode& directory, ImVec2 size, std::size_t& selected_index,
                    std::optional<FileNode>& pending_navigation, TreemapScene& scene,
                    PanelImage* image) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImRect area(origin, ImVec2(origin.x + size.x, origin.y + size.y));
    const bool clicked = ImGui::InvisibleButton("treemap_area", size, AREA_FLAGS);
    probe_region_item("treemap_area");
    const bool double_click = clicked && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
    const bool right_clicked = ImGui::IsItemClicked(ImGuiMouseButton_Right);
    const std::size_t selected = selected_index;
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    dl.PushClipRect(area.Min, area.Max, true);
    scene.draw(dl, directory.children, area, paint_setting(dl, image), selected, image);
    if (!scene.shown()) {
        draw_progress(dl, area, scene.progress());
    } else if (scene.tiles().empty()) {
        centred_message(dl, area, UNAVAILABLE_TEXT);
    }
    dl.PopClipRect();
    if (recording_access()) {
        if (!scene.shown()) {
            access_text(progress_text(scene.progress()), AccessRole::Label, "treemap progress");
        } else if (scene.tiles().empty()) {
            access_text(UNAVAILABLE_TEXT);
        }
        answer_access(directory, scene, area, selected_index, pending_navigation);
    }
    // The tiles answer the pointer as soon as they are laid out, painted or not; a click that
    // comes before waits for them.
    const std::optional<AreaClick> click = clicked ? pointer_click(double_click) : std::nullopt;
    if (!scene.laid_out()) {
        if (click) scene.hold_click(*click);
        return TileClick::None;
    }
    bool selected_one = false;
    if (const auto held = scene.take_click()) {
        selected_one = apply_click(directory, scene, *held, selected_index, pending_navigation);
    }
    if (scene.tiles().empty()) return TileClick::None;
    probe_named_tiles(scene);
    show_hovered_tooltip(directory, scene);
    if (click)
        selected_one |= apply_click(directory, scene, *click, selected_index, pending_navigation);
    if (apply_right_click(right_clicked, scene, selected_index)) return TileClick::Menu;
    return selected_one ? TileClick::Selected : TileClick::None;
}

}  // namespace

TileClick draw_treemap_view(const FileNode& directory, std::size_t& selected_index,
                            std::optional<FileNode>& pending_navigation, TreemapScene& scene,
                            PanelImage* image) {
    heading_text("Treemap");
    ImGui::Separator();
    if (directory.children.empty()) {
        italic_text(NO_ITEMS_TEXT, ImGui::GetColorU32(ImGuiCol_Text));
        return TileClick::None;
    }
    const ImVec2 available = ImGui::GetContentRegionAvail();
    TileClick click = TileClick::None;
    if (available.x > 0.0f && available.y > 0.0f) {
        click = draw_area(directory, available, selected_index, pending_navigation, scene, image);
    }
    vertical_space(TIP_SPACE);
    weak_italic_text(TIP_TEXT);
    return click;
}

}  // namespace tarvok::gui
