#include "treemap/tile_brush.hpp"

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

bool PaintSetting::operator==(const PaintSetting& o) const {
    return same(clip, o.clip) && label_font == o.label_font &&
           label_font_size == o.label_font_size && texture == o.texture &&
           same(white_uv, o.white_uv) && flags == o.flags && same(display_size, o.display_size) &&
           same(framebuffer_scale, o.framebuffer_scale) && background == o.background;
}

void TileBrush::start(ImDrawList& list) const {
    list._Data = ImGui::GetDrawListSharedData();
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
    const std::size_t child = static_cast<std::size_t>(geometry_.tiles[tile].child_index);
    paint_tile(painter, geometry_.rects[tile], geometry_.fills[tile], selected,
               children_[child].name);
}

}  // namespace tarvok::gui
