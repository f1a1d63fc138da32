#include "treemap/treemap_picture.hpp"

#include <algorithm>
#include <cmath>

namespace tarvok::gui {
namespace {

// How far beyond its rectangle a tile paints. A border's path runs half a point inside the
// rectangle (1.25 points for the selection's), so for a thinner rectangle it lies up to that far
// outside, and ImGui's stroke reaches 1.5 points past its path (1.75 for the selection's). A
// rectangle exactly twice the inset across gives a path with a side of no length through its
// middle, and the stroke then reaches twice as far at its corners.
constexpr float NORMAL_REACH = std::max(0.5f + 1.5f, 2.0f * 1.5f - 0.5f);
constexpr float SELECTED_REACH = std::max(1.25f + 1.75f, 2.0f * 1.75f - 1.25f);

ImRect clip_rect(const PaintSetting& setting) {
    const ImVec4& c = setting.clip;
    return {ImVec2(c.x, c.y), ImVec2(c.z, c.w)};
}

// One pixel, in points.
ImVec2 pixel(const PaintSetting& setting) {
    return {1.0f / setting.framebuffer_scale.x, 1.0f / setting.framebuffer_scale.y};
}

// A clip rectangle (in points) that the renderer turns into exactly the whole pixels from `min`
// up to `max`: it converts corners to pixels and truncates the bottom-left corner and the
// extent, so each edge is put a little way into the pixel it must land on.
ImVec4 renderer_clip(ImVec2 min, ImVec2 max, ImVec2 scale) {
    return {(min.x + 0.25f) / scale.x, (min.y - 0.5f) / scale.y, (max.x + 0.5f) / scale.x,
            (max.y - 0.25f) / scale.y};
}

}  // namespace

ImDrawList& TreemapPicture::list(const TileBrush& brush) {
    if (!list_) list_ = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
    if (!started_) brush.start(*list_);
    started_ = true;
    return *list_;
}

void TreemapPicture::restart(PanelImage& image, const TileBrush& brush) {
    image.restart(brush.setting().background);
    painted_ = 0;
    selected_.reset();
    started_ = false;
}

void TreemapPicture::paint(const TileBrush& brush, std::size_t end) {
    end = std::min(end, brush.size());
    if (painted_ >= end) return;
    ImDrawList& l = list(brush);
    const std::size_t crowd = brush.crowd();
    for (std::size_t i = painted_; i < std::min(end, crowd); ++i) brush.paint(l, i, false);
    if (end > crowd) {
        brush.paint_crowd(l);
        end = brush.size();
    }
    painted_ = end;
}

void TreemapPicture::hand_over(PanelImage& image) {
    if (started_) image.paint(*list_);
    started_ = false;
}

// Every pixel the tile can paint, selected or not, with a pixel to spare for rounding.
ImRect TreemapPicture::reach(const TileBrush& brush, std::size_t tile) const {
    ImRect r = brush.geometry().rects[tile];
    const ImVec2 px = pixel(brush.setting());
    r.Expand(ImVec2(SELECTED_REACH + px.x, SELECTED_REACH + px.y));
    return r;
}

void TreemapPicture::select(const TileBrush& brush, std::size_t selected) {
    if (painted_ < brush.size()) return;
    const std::optional<std::size_t> wanted =
        selected < brush.size() ? std::optional(selected) : std::nullopt;
    if (wanted == selected_) return;
    // Each region is painted as the whole picture would be with the new selection, so where
    // the two overlap it does not matter which comes last.
    ImDrawList& l = list(brush);
    if (selected_) repaint(l, brush, reach(brush, *selected_), selected);
    if (wanted) repaint(l, brush, reach(brush, *wanted), selected);
    selected_ = wanted;
}

// Paints `region` again as painting everything from the background up would: the background,
// then in order every tile before the crowd that reaches into it, then the crowd, all cut to the
// region.
void TreemapPicture::repaint(ImDrawList& list, const TileBrush& brush, const ImRect& region,
                             std::size_t selected) const {
    // The region in whole pixels of the picture. Pixels beyond the area are painted too, and
    // never shown.
    const PaintSetting& s = brush.setting();
    const ImVec2 k = s.framebuffer_scale;
    const ImVec2 min(std::max(std::floor(region.Min.x * k.x), 0.0f),
                     std::max(std::floor(region.Min.y * k.y), 0.0f));
    const ImVec2 max(std::min(std::ceil(region.Max.x * k.x), std::floor(s.display_size.x * k.x)),
                     std::min(std::ceil(region.Max.y * k.y), std::floor(s.display_size.y * k.y)));
    if (max.x <= min.x || max.y <= min.y) return;
    const ImRect cut(ImVec2(min.x / k.x, min.y / k.y), ImVec2(max.x / k.x, max.y / k.y));
    if (list.CmdBuffer.back().ElemCount != 0) list.AddDrawCmd();
    const int first = list.CmdBuffer.Size - 1;
    const ImVec2 px = pixel(s);
    ImRect cover = cut;
    cover.Expand(px);
    list.AddRectFilled(cover.Min, cover.Max, s.background);
    const TreemapGeometry& g = brush.geometry();
    const float margin = NORMAL_REACH + std::max(px.x, px.y);
    for (const std::uint32_t t : g.grid.near(cut, margin, g.rects, brush.crowd())) {
        brush.paint(list, t, selected == t);
    }
    brush.paint_crowd(list);
    brush.paint_crowd_selection(list, selected);
    // The tiles were laid out in the area's clip rectangle, as on the window; only the
    // renderer's cut is the region's.
    for (int i = first; i < list.CmdBuffer.Size; ++i) {
        list.CmdBuffer[i].ClipRect = renderer_clip(min, max, k);
    }
    list.AddDrawCmd();
}

void TreemapPicture::draw(ImDrawList& dl, const PanelImage& image, const TileBrush& brush) const {
    // The picture is shown over whole pixels, so that every pixel the area's clip rectangle lets
    // through comes from the picture, each from its own texel.
    const PaintSetting& s = brush.setting();
    const ImVec2 k = s.framebuffer_scale;
    const ImVec2 size(std::floor(s.display_size.x * k.x), std::floor(s.display_size.y * k.y));
    const ImRect clip = clip_rect(s);
    const ImVec2 min(std::floor(clip.Min.x * k.x), std::floor(clip.Min.y * k.y));
    const ImVec2 max(std::ceil(clip.Max.x * k.x), std::ceil(clip.Max.y * k.y));
    dl.AddImage(image.texture(), ImVec2(min.x / k.x, min.y / k.y), ImVec2(max.x / k.x, max.y / k.y),
                picture_uv(min, size), picture_uv(max, size));
}

}  // namespace tarvok::gui
