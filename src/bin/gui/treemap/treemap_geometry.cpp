#include "treemap/treemap_geometry.hpp"

#include "treemap/treemap_paint.hpp"

namespace tarvok::gui {

TreemapGeometry lay_out_treemap(std::span<const FileNode> children, const ImRect& area) {
    TreemapGeometry g;
    g.area = area;
    g.tiles = layout_treemap(children, area.GetWidth(), area.GetHeight());
    for (const FileNode& child : children) g.total = saturating_add(g.total, child.size);
    g.rects.reserve(g.tiles.size());
    g.fills.reserve(g.tiles.size());
    for (const TreemapTile& tile : g.tiles) {
        g.rects.push_back(tile_rect(area.Min, tile));
        g.fills.push_back(tile_fill_color(tile.is_dir, tile.child_index, tile.share));
    }
    g.grid = TileGrid(g.rects, area);
    return g;
}

}  // namespace tarvok::gui
