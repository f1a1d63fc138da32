/*
 * Turns a laid-out tile into draw commands: a palette colour dimmed by share, a rectangle inset
 * from its neighbours, then fill, border and label, each lying over the one before. A label is
 * painted only where the rectangle has room, and is shortened by searching for the longest cut
 * whose measured width fits. A name is measured and drawn by the same route, shaped or plain, so
 * that the fit holds for what is drawn.
 */
#include "treemap/treemap_paint.hpp"

#include <algorithm>
#include <cfloat>

#include "shaping/code_points.hpp"
#include "shaping/cut_text.hpp"
#include "text/entry_text.hpp"
#include "text/line_text.hpp"
#include "text/one_line.hpp"

namespace tarvok::gui {
namespace {

constexpr float INSET = 0.5f;
constexpr float MIN_EXTENT = 1.0f;
constexpr float LABEL_MIN_WIDTH = 40.0f;
constexpr float LABEL_MIN_HEIGHT = 14.0f;
// Twice LABEL_OFFSET, so a label that just fits keeps 2 points free on either side.
constexpr float LABEL_PADDING = 4.0f;
constexpr float LABEL_OFFSET = 2.0f;
constexpr float SELECTED_BORDER = 2.5f;
constexpr float NORMAL_BORDER = 1.0f;
constexpr ImU32 SELECTED_BORDER_COLOR = IM_COL32(255, 255, 255, 255);
constexpr ImU32 NORMAL_BORDER_COLOR = IM_COL32(0, 0, 0, 60);
constexpr ImU32 LABEL_COLOR = IM_COL32(0, 0, 0, 255);

std::uint32_t channel(ImU32 color, int shift, float factor) {
    const auto base = static_cast<float>((color >> shift) & 0xFF);
    // The cast drops the fraction: 255 at a factor of 0.85 is 216.75 and gives 216.
    return static_cast<std::uint32_t>(std::clamp(base * factor, 0.0f, 255.0f));
}

// A border of `thickness` that lies inside the rectangle's edge.
void inner_border(ImDrawList& dl, const ImRect& rect, ImU32 color, float thickness) {
    // The painter strokes half a point inside the corners it is given.
    const float in = (thickness - 1.0f) * 0.5f;
    // At a thickness of 2.5 the corners move in by 0.75, so the path runs 1.25 inside the edge and
    // the stroke's outer side meets the edge. At 1 they do not move.
    dl.AddRect(ImVec2(rect.Min.x + in, rect.Min.y + in), ImVec2(rect.Max.x - in, rect.Max.y - in),
               color, 0.0f, ImDrawFlags_None, thickness);
}

void paint_label(const TilePainter& p, const ImRect& rect, std::string_view name) {
    std::string buffer;
    const std::string_view shown = one_line(name, buffer);
    // Whether a name is drawn shaped is decided once, on the whole name: the cuts of one that
    // is not are measured glyph by glyph, as before; those of one that is, shaped, and only
    // between its clusters.
    std::vector<std::size_t> cuts;
    const ShapedLine* line = shaped_line(p.label_font, shown);
    if (line != nullptr) cuts = cut_offsets(decode_utf8(shown), line->layout.clusters);
    const bool shaped = line != nullptr;
    const auto measure = [&p, shaped](std::string_view text) {
        return shaped ? line_advance(p.label_font, p.label_font_size, text)
                      : p.label_font
                            ->CalcTextSizeA(p.label_font_size, FLT_MAX, 0.0f, text.data(),
                                            text.data() + text.size())
                            .x;
    };
    const std::string label =
        fit_label(shown, std::max(rect.GetWidth() - LABEL_PADDING, 0.0f), measure, cuts);
    if (label.empty()) return;
    ImRect clip = rect;
    // Text taller than the tile is cut at the tile's edge. ClipWithFull keeps the result from
    // turning inside out when the tile lies wholly outside the drawing area.
    clip.ClipWithFull(p.clip);
    const ImVec4 fine_clip(clip.Min.x, clip.Min.y, clip.Max.x, clip.Max.y);
    const ImVec2 at(rect.Min.x + LABEL_OFFSET, rect.Min.y + LABEL_OFFSET);
    if (shaped) {
        add_line(*p.draw_list, p.label_font, p.label_font_size, at, LABEL_COLOR, label, &fine_clip);
    } else {
        p.draw_list->AddText(p.label_font, p.label_font_size, at, LABEL_COLOR, label.data(),
                             label.data() + label.size(), 0.0f, &fine_clip);
    }
}

}  // namespace

ImU32 tile_fill_color(bool is_dir, std::uint64_t child_index, double share) {
    const auto& palette = is_dir ? DIRECTORY_PALETTE : FILE_PALETTE;
    const ImU32 base = palette[child_index % palette.size()];
    // Grows from 0.85 at share 0 to 1.0 at share 0.5, where share * 0.3 reaches the cap of 0.15. A
    // share of 0.2 gives 0.91, which turns a channel of 255 into 232.
    const float factor = static_cast<float>(std::min(share * 0.3, 0.15)) + 0.85f;
    return IM_COL32(channel(base, IM_COL32_R_SHIFT, factor),
                    channel(base, IM_COL32_G_SHIFT, factor),
                    channel(base, IM_COL32_B_SHIFT, factor), 255);
}

ImRect tile_rect(ImVec2 origin, const TreemapTile& tile) {
    const ImVec2 corner(origin.x + tile.x, origin.y + tile.y);
    // The minimum applies before the inset, so a tile 0.3 wide becomes 1 wide and then exactly 0,
    // never negative. One 10 wide at x = 100 spans 100.5 to 109.5, leaving a gap of one point to
    // its neighbour.
    const ImVec2 extent(std::max(tile.width, MIN_EXTENT), std::max(tile.height, MIN_EXTENT));
    return {ImVec2(corner.x + INSET, corner.y + INSET),
            ImVec2(corner.x + extent.x - INSET, corner.y + extent.y - INSET)};
}

std::string fit_label(std::string_view name, float available, const MeasureText& measure,
                      const std::vector<std::size_t>& cuts) {
    if (name.empty() || available <= 0.0f) return {};
    if (measure(name) <= available) return std::string(name);
    // From here on the bare ellipsis is known to fit, which makes a best of 0 a valid answer for
    // the search below.
    if (measure(ELLIPSIS) > available) return {};
    // The bytes kept when `count` cut points are kept: whole clusters, or code points.
    const auto kept = [&](std::size_t count) {
        if (count == 0) return std::size_t{0};
        return cuts.empty() ? code_point_prefix(name, count) : cuts[count - 1];
    };
    std::size_t lo = 0;
    std::size_t hi = cuts.empty() ? count_code_points(name) : cuts.size();
    std::size_t best = 0;
    std::string candidate;
    // Binary search that relies on a longer prefix never measuring narrower. With 8 letters and
    // the ellipsis each 10 wide and 45 available, it tries 4 (50, too wide), then 1, 2 and 3 (40,
    // fits), and keeps 3.
    while (lo <= hi) {
        const std::size_t mid = (lo + hi) / 2;
        candidate.assign(name.substr(0, kept(mid)));
        candidate.append(ELLIPSIS);
        if (measure(candidate) <= available) {
            best = mid;
            lo = mid + 1;
        } else if (mid == 0) {
            // The bounds are unsigned, so mid - 1 would wrap round to a huge value here.
            break;
        } else {
            hi = mid - 1;
        }
    }
    std::string label(name.substr(0, kept(best)));
    label.append(ELLIPSIS);
    return label;
}

void paint_selection_border(ImDrawList& dl, const ImRect& rect) {
    inner_border(dl, rect, SELECTED_BORDER_COLOR, SELECTED_BORDER);
}

bool has_label_room(const ImRect& rect) {
    // Both limits are exclusive and apply after the inset: a rectangle exactly 40 wide gets no
    // label.
    return rect.GetWidth() > LABEL_MIN_WIDTH && rect.GetHeight() > LABEL_MIN_HEIGHT;
}

void paint_tile(const TilePainter& painter, const ImRect& rect, ImU32 fill, bool selected,
                std::string_view name) {
    ImDrawList& dl = *painter.draw_list;
    // A fill without area covers no pixel; skipping it leaves the picture unchanged.
    if (rect.Max.x > rect.Min.x && rect.Max.y > rect.Min.y) {
        dl.AddRectFilled(rect.Min, rect.Max, fill);
    }
    if (selected) {
        paint_selection_border(dl, rect);
    } else {
        inner_border(dl, rect, NORMAL_BORDER_COLOR, NORMAL_BORDER);
    }
    if (has_label_room(rect)) paint_label(painter, rect, name);
}

}  // namespace tarvok::gui
