/*
 * Turns one directory's geometry into draw list commands under a given PaintSetting. crowd() sets
 * the boundary the other methods share: tiles before it go through paint(), the rest are drawn as
 * one block of pixels. The brush holds references only, so geometry, children and setting must
 * outlive it.
 */
#include "treemap/tile_brush.hpp"

#include <algorithm>

#include "shell/panel_image.hpp"
#include "treemap/treemap_paint.hpp"

namespace tarvok::gui {
namespace {

bool same(ImVec2 a, ImVec2 b) {
    return a.x == b.x && a.y == b.y;
}
bool same(ImVec4 a, ImVec4 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

}  // namespace

// Floats compare exactly. A field added to PaintSetting must be added here too, or settings that
// differ only in it count as equal.
bool PaintSetting::operator==(const PaintSetting& o) const {
    return same(clip, o.clip) && label_font == o.label_font &&
           label_font_size == o.label_font_size && texture == o.texture &&
           same(white_uv, o.white_uv) && flags == o.flags && same(display_size, o.display_size) &&
           same(framebuffer_scale, o.framebuffer_scale) && background == o.background &&
           crowd_texture == o.crowd_texture;
}

void TileBrush::start(ImDrawList& list) const {
    list._Data = ImGui::GetDrawListSharedData();
    // The reset loads the flags from the shared data, so _Data is set before it and the flags
    // after it.
    list._ResetForNewFrame();
    list.Flags = setting_.flags;
    const ImVec4& c = setting_.clip;
    list.PushClipRect(ImVec2(c.x, c.y), ImVec2(c.z, c.w));
    list.PushTextureID(setting_.texture);
}

void TileBrush::paint(ImDrawList& list, std::size_t tile, bool selected) const {
    const ImVec4& c = setting_.clip;
    const TilePainter painter{&list, setting_.label_font, setting_.label_font_size,
                              ImRect(ImVec2(c.x, c.y), ImVec2(c.z, c.w))};
    // Rectangles and fills are indexed by tile position, but the name is not: tiles have their own
    // order and point back to their child.
    const std::size_t child = static_cast<std::size_t>(geometry_.tiles[tile].child_index);
    paint_tile(painter, geometry_.rects[tile], geometry_.fills[tile], selected,
               children_[child].name);
}

std::size_t TileBrush::crowd() const {
    const bool pixels = setting_.crowd_texture != nullptr && geometry_.crowd_pixels != nullptr;
    // Both the texture and the pixels are needed. With 500 tiles and a crowd from 420, tiles 0 to
    // 419 are painted singly; without a texture, all 500 are.
    return pixels ? std::min(geometry_.crowd, size()) : size();
}

void TileBrush::paint_crowd(ImDrawList& list) const {
    if (crowd() == size()) return;
    draw_pixels(list, setting_.crowd_texture, *geometry_.crowd_pixels, setting_.framebuffer_scale);
}

void TileBrush::paint_crowd_selection(ImDrawList& list, std::size_t selected) const {
    if (selected >= crowd() && selected < size()) {
        paint_selection_border(list, geometry_.rects[selected]);
    }
}

void TileBrush::paint_all(ImDrawList& list, std::size_t selected) const {
    for (std::size_t i = 0; i < crowd(); ++i) paint(list, i, i == selected);
    paint_crowd(list);
    paint_crowd_selection(list, selected);
}

}  // namespace tarvok::gui
