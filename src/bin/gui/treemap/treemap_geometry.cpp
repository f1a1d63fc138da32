/*
 * Runs the layout for one directory and derives from it what drawing and hit testing look up.
 * Tiles, rects and fills share one index, and the grid and the crowd's pixels come last because
 * they read those lists.
 */
#include "treemap/treemap_geometry.hpp"

#include "treemap/crowd_layer.hpp"
#include "treemap/treemap_paint.hpp"

namespace tarvok::gui {

TreemapGeometry lay_out_treemap(std::span<const FileNode> children, const ImRect& area,
                                ImVec2 scale) {
    TreemapGeometry g;
    g.area = area;
    g.scale = scale;
    g.tiles = layout_treemap(children, area.GetWidth(), area.GetHeight());
    // Children the layout leaves out count too.
    for (const FileNode& child : children) g.total = saturating_add(g.total, child.size);
    g.rects.reserve(g.tiles.size());
    g.fills.reserve(g.tiles.size());
    for (const TreemapTile& tile : g.tiles) {
        g.rects.push_back(tile_rect(area.Min, tile));
        g.fills.push_back(tile_fill_color(tile.is_dir, tile.child_index, tile.share));
    }
    g.grid = TileGrid(g.rects, area);
    g.crowd = crowd_start(g.tiles);
    g.crowd_pixels =
        std::make_shared<const PixelBlock>(paint_crowd(g.rects, g.fills, g.crowd, area, scale));
    return g;
}

}  // namespace tarvok::gui
