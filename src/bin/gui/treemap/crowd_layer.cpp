#include "treemap/crowd_layer.hpp"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace tarvok::gui {
namespace {

constexpr std::uint32_t BORDER_ALPHA = 60;  // of 255
// How far the border's geometry reaches either side of its path: half its one-point width and
// the point over which ImGui's line texture fades it out.
constexpr float HALF_DRAW = 1.5f;
// Vertices are placed at 1/256 of a pixel, as rasterisers place them.
constexpr float SUBPIXEL = 256.0f;

// A vertex in fixed-point pixels, with the line texture's coordinate across the border: 0 on the
// outer edge of the geometry, 1 on the inner.
struct Vertex {
    std::int64_t x = 0;
    std::int64_t y = 0;
    float across = 0.0f;
};

// Nearest integer, halves away from zero, without a call into the maths library.
std::int64_t nearest(float v) {
    return static_cast<std::int64_t>(v < 0.0f ? v - 0.5f : v + 0.5f);
}

Vertex vertex(ImVec2 point, ImVec2 k, float across) {
    return {nearest(point.x * k.x * SUBPIXEL), nearest(point.y * k.y * SUBPIXEL), across};
}

// v / 255, rounded, for v up to 255 * 255.
constexpr std::uint32_t div255(std::uint32_t v) {
    v += 128;
    return (v + (v >> 8)) >> 8;
}

// Black at `alpha` of 255 over a premultiplied pixel.
constexpr std::uint32_t darken(std::uint32_t pixel, std::uint32_t alpha) {
    const std::uint32_t keep = 255 - alpha;
    const std::uint32_t r = div255((pixel & 0xFF) * keep);
    const std::uint32_t g = div255(((pixel >> 8) & 0xFF) * keep);
    const std::uint32_t b = div255(((pixel >> 16) & 0xFF) * keep);
    const std::uint32_t a = alpha + div255((pixel >> 24) * keep);
    return r | (g << 8) | (b << 16) | (a << 24);
}

// The line texture for a one-point line holds three texels, clear, opaque, clear, across the
// geometry; filtered, its opacity rises linearly to the path and falls again. The filtered
// texel is an 8-bit value, which the border's colour then scales.
std::uint32_t border_alpha(float across) {
    const float opacity = 1.0f - std::abs(3.0f * across - 1.5f);
    if (opacity <= 0.0f) return 0;
    const auto texel = static_cast<std::uint32_t>(opacity * 255.0f + 0.5f);
    return div255(BORDER_ALPHA * texel);
}

// Whether a border can no longer change the pixel: darkened by any alpha up to the border's,
// each channel rounds back to what it was. A crowd's pixels end so after a few dozen borders.
constexpr bool settled(std::uint32_t pixel) {
    return (pixel >> 24) >= 253 && (pixel & 0xFF) <= 2 && ((pixel >> 8) & 0xFF) <= 2 &&
           ((pixel >> 16) & 0xFF) <= 2;
}

// settled() holds exactly for the pixels that no border changes, channel by channel.
constexpr bool settled_is_exact() {
    for (std::uint32_t v = 0; v < 256; ++v) {
        bool kept_as_colour = true;
        bool kept_as_alpha = true;
        for (std::uint32_t alpha = 1; alpha <= BORDER_ALPHA; ++alpha) {
            kept_as_colour = kept_as_colour && (darken(v, alpha) & 0xFF) == v;
            kept_as_alpha = kept_as_alpha && (darken(v << 24, alpha) >> 24) == v;
        }
        if (kept_as_colour != settled(v | 0xFF000000u) || kept_as_alpha != settled(v << 24)) {
            return false;
        }
    }
    return true;
}
static_assert(settled_is_exact());

class Painter {
public:
    Painter(PixelBlock& block, ImVec2 k)
        : block_(block), k_(k), cells_across_((block.width + CELL - 1) / CELL) {
        // Every pixel starts clear, which a border changes: a cell counts all its pixels.
        const int cells_down = (block.height + CELL - 1) / CELL;
        unsettled_.reserve(static_cast<std::size_t>(cells_across_ * cells_down));
        for (int y = 0; y < cells_down; ++y) {
            for (std::int64_t x = 0; x < cells_across_; ++x) {
                const std::int64_t across = std::min<std::int64_t>(CELL, block.width - x * CELL);
                const int down = std::min(CELL, block.height - y * CELL);
                unsettled_.push_back(static_cast<std::uint32_t>(across * down));
            }
        }
    }

    // What ImGui's AddRectFilled and then AddRect (one point, anti-aliased with its line
    // texture) draw for a tile, in the same triangles, in the same order.
    void tile(const ImRect& r, ImU32 fill) {
        const bool filled = r.Max.x > r.Min.x && r.Max.y > r.Min.y;
        if (filled) fill_rect(r, fill | IM_COL32_A_MASK);
        // A border's geometry reaches at most three points beyond its path (a miter where a side
        // has no length), the path half a point inside the rectangle.
        if (filled || !settled_within(vertex(ImVec2(r.Min.x - 3.0f, r.Min.y - 3.0f), k_, 0.0f),
                                      vertex(ImVec2(r.Max.x + 3.0f, r.Max.y + 3.0f), k_, 0.0f))) {
            border(r);
        }
    }

private:
    // Pixels are counted in square cells of this side: a cell whose pixels are all settled is
    // passed over by every border.
    static constexpr int CELL = 8;

    std::uint32_t& at(std::int64_t x, std::int64_t y) {
        return block_.pixels[static_cast<std::size_t>(y - block_.y) *
                                 static_cast<std::size_t>(block_.width) +
                             static_cast<std::size_t>(x - block_.x)];
    }

    [[nodiscard]] std::size_t cell(std::int64_t x, std::int64_t y) const {
        return static_cast<std::size_t>(((y - block_.y) / CELL) * cells_across_ +
                                        (x - block_.x) / CELL);
    }

    void put(std::int64_t x, std::int64_t y, std::uint32_t value) {
        std::uint32_t& pixel = at(x, y);
        const bool was = settled(pixel);
        const bool is = settled(value);
        if (was != is) {
            std::uint32_t& count = unsettled_[cell(x, y)];
            count = was ? count + 1 : count - 1;
        }
        pixel = value;
    }

    // Whether every pixel whose centre lies in the fixed-point box [a, b] is settled.
    [[nodiscard]] bool settled_within(const Vertex& a, const Vertex& b) const {
        const Box box = pixels_within(a.x, a.y, b.x, b.y);
        if (box.x0 >= box.x1 || box.y0 >= box.y1) return true;
        for (std::int64_t y = box.y0; y < box.y1 + CELL - 1; y += CELL) {
            const std::int64_t cy = std::min(y, box.y1 - 1);
            for (std::int64_t x = box.x0; x < box.x1 + CELL - 1; x += CELL) {
                if (unsettled_[cell(std::min(x, box.x1 - 1), cy)] != 0) return false;
            }
        }
        return true;
    }

    // Pixels [x0, x1) x [y0, y1) whose centres a fixed-point box can cover, within the block.
    struct Box {
        std::int64_t x0, y0, x1, y1;
    };
    Box pixels_within(std::int64_t min_x, std::int64_t min_y, std::int64_t max_x,
                      std::int64_t max_y) const {
        const auto first = [](std::int64_t v) { return (v - 128 + 255) >> 8; };  // centre >= v
        const auto past = [](std::int64_t v) { return ((v - 128) >> 8) + 1; };   // centre <= v
        return {std::max<std::int64_t>(first(min_x), block_.x),
                std::max<std::int64_t>(first(min_y), block_.y),
                std::min<std::int64_t>(past(max_x), block_.x + block_.width),
                std::min<std::int64_t>(past(max_y), block_.y + block_.height)};
    }

    // An axis-aligned rectangle's two triangles cover the pixel centres inside it, and those on
    // its left and bottom edges: OpenGL counts rows from the bottom.
    void fill_rect(const ImRect& r, std::uint32_t color) {
        const Vertex a = vertex(r.Min, k_, 0.0f);
        const Vertex b = vertex(r.Max, k_, 0.0f);
        const Box box = pixels_within(a.x, a.y + 1, b.x - 1, b.y);
        for (std::int64_t y = box.y0; y < box.y1; ++y) {
            for (std::int64_t x = box.x0; x < box.x1; ++x) put(x, y, color);
        }
    }

    // The closed path half a point inside the rectangle, stroked as ImGui strokes a closed
    // polyline with its line texture: at each corner the two sides' normals averaged and
    // lengthened to a miter, two triangles per side.
    void border(const ImRect& r) {
        const ImVec2 a(r.Min.x + 0.5f, r.Min.y + 0.5f);
        const ImVec2 b(r.Max.x - 0.5f, r.Max.y - 0.5f);
        const std::array<ImVec2, 4> points = {a, ImVec2(b.x, a.y), b, ImVec2(a.x, b.y)};
        std::array<ImVec2, 4> normals;
        for (std::size_t i = 0; i < 4; ++i) {
            float dx = points[(i + 1) % 4].x - points[i].x;
            float dy = points[(i + 1) % 4].y - points[i].y;
            const float d2 = dx * dx + dy * dy;
            if (d2 > 0.0f) {
                const float inv = ImRsqrt(d2);
                dx *= inv;
                dy *= inv;
            }
            normals[i] = ImVec2(dy, -dx);
        }
        std::array<Vertex, 4> outer;
        std::array<Vertex, 4> inner;
        for (std::size_t i1 = 0; i1 < 4; ++i1) {
            const std::size_t i2 = (i1 + 1) % 4;
            float mx = (normals[i1].x + normals[i2].x) * 0.5f;
            float my = (normals[i1].y + normals[i2].y) * 0.5f;
            const float d2 = mx * mx + my * my;
            if (d2 > 0.000001f) {
                const float inv = std::min(1.0f / d2, 100.0f);
                mx *= inv;
                my *= inv;
            }
            mx *= HALF_DRAW;
            my *= HALF_DRAW;
            outer[i2] = vertex(ImVec2(points[i2].x + mx, points[i2].y + my), k_, 0.0f);
            inner[i2] = vertex(ImVec2(points[i2].x - mx, points[i2].y - my), k_, 1.0f);
        }
        for (std::size_t i1 = 0; i1 < 4; ++i1) {
            const std::size_t i2 = (i1 + 1) % 4;
            triangle(outer[i2], outer[i1], inner[i1]);
            triangle(inner[i2], inner[i1], outer[i2]);
        }
    }

    // Darkens the pixel centres inside the triangle by the border's opacity there. Each edge
    // owns the centres on it when it runs one way and not the other, so two triangles that share
    // an edge never both take a centre on it; which way is the renderer's (OpenGL's, rows
    // counted from the bottom).
    void triangle(Vertex a, Vertex b, Vertex c) {
        // Edge p -> q: e = (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x), positive inside
        // once the triangle runs counter-clockwise; a centre on the edge counts when the edge
        // owns it (e >= 0 then, else e >= 1).
        struct Edge {
            std::int64_t step_x = 0;  // per pixel to the right
            std::int64_t step_y = 0;  // per row down
            std::int64_t at_origin = 0;
        };
        const auto edge = [](const Vertex& p, const Vertex& q) {
            const bool owns = q.y < p.y || (q.y == p.y && q.x < p.x);
            const std::int64_t dx = q.x - p.x;
            const std::int64_t dy = q.y - p.y;
            // At the centre of pixel (0, 0), fixed point (128, 128).
            return Edge{-dy * 256, dx * 256, dx * (128 - p.y) - dy * (128 - p.x) - (owns ? 0 : 1)};
        };
        const Vertex lo{std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), 0.0f};
        const Vertex hi{std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}), 0.0f};
        if (settled_within(lo, hi)) return;
        const Box box = pixels_within(lo.x, lo.y, hi.x, hi.y);
        const std::int64_t area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (area == 0) return;
        if (area < 0) std::swap(b, c);
        const Edge ab = edge(a, b);
        const Edge bc = edge(b, c);
        const Edge ca = edge(c, a);
        // The coordinate across the border is the mix of the vertices' by the edge functions
        // opposite them (the bias of one unit for ownership is far below its precision).
        const float per_area = 1.0f / static_cast<float>(std::abs(area));
        const auto mix = [&](std::int64_t e_bc, std::int64_t e_ca, std::int64_t e_ab) {
            return (static_cast<float>(e_bc) * a.across + static_cast<float>(e_ca) * b.across +
                    static_cast<float>(e_ab) * c.across) *
                   per_area;
        };
        const float across_x = mix(bc.step_x, ca.step_x, ab.step_x);
        for (std::int64_t y = box.y0; y < box.y1; ++y) {
            std::int64_t e_ab = ab.at_origin + ab.step_x * box.x0 + ab.step_y * y;
            std::int64_t e_bc = bc.at_origin + bc.step_x * box.x0 + bc.step_y * y;
            std::int64_t e_ca = ca.at_origin + ca.step_x * box.x0 + ca.step_y * y;
            float across = mix(e_bc, e_ca, e_ab);
            for (std::int64_t x = box.x0; x < box.x1; ++x) {
                if ((e_ab | e_bc | e_ca) >= 0) {
                    const std::uint32_t alpha = border_alpha(across);
                    if (alpha != 0) put(x, y, darken(at(x, y), alpha));
                }
                e_ab += ab.step_x;
                e_bc += bc.step_x;
                e_ca += ca.step_x;
                across += across_x;
            }
        }
    }

    PixelBlock& block_;
    ImVec2 k_;
    std::int64_t cells_across_;
    std::vector<std::uint32_t> unsettled_;  // pixels not yet settled, by cell
};

// The pixels the layer holds: those of `area` that some tile from `first` on can reach.
PixelBlock block_for(const std::vector<ImRect>& rects, std::size_t first, const ImRect& area,
                     ImVec2 k) {
    ImRect reach(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
    for (std::size_t i = first; i < rects.size(); ++i) reach.Add(rects[i]);
    // A miter of a side without length reaches twice as far.
    reach.Expand(2.0f * HALF_DRAW + 1.0f);
    reach.ClipWithFull(area);
    PixelBlock block;
    if (reach.Min.x >= reach.Max.x || reach.Min.y >= reach.Max.y) return block;
    block.x = static_cast<int>(std::floor(reach.Min.x * k.x));
    block.y = static_cast<int>(std::floor(reach.Min.y * k.y));
    block.width = static_cast<int>(std::ceil(reach.Max.x * k.x)) - block.x;
    block.height = static_cast<int>(std::ceil(reach.Max.y * k.y)) - block.y;
    block.pixels.assign(
        static_cast<std::size_t>(block.width) * static_cast<std::size_t>(block.height), 0u);
    return block;
}

}  // namespace

std::size_t crowd_start(const std::vector<TreemapTile>& tiles) {
    std::size_t start = tiles.size();
    while (start > 0 && tiles[start - 1].width * tiles[start - 1].height < CROWD_TILE_AREA) {
        --start;
    }
    return start;
}

PixelBlock paint_crowd(const std::vector<ImRect>& rects, const std::vector<ImU32>& fills,
                       std::size_t first, const ImRect& area, ImVec2 scale) {
    PixelBlock block = block_for(rects, first, area, scale);
    if (block.empty()) return block;
    Painter painter(block, scale);
    for (std::size_t i = first; i < rects.size(); ++i) painter.tile(rects[i], fills[i]);
    // Premultiplied pixels come out as they are: a pixel short of opaque holds only borders,
    // which are black.
    return block;
}

}  // namespace tarvok::gui
