#pragma once

#include <imgui.h>
#include <toolkit_internals.hpp>

#include <cstddef>

#include "tree/file_node.hpp"
#include "treemap/treemap_geometry.hpp"

namespace tarvok::gui {

// Everything painting tiles depends on besides the directory and where its tiles lie: the
// window's drawing state for the treemap's area in this frame.
struct PaintSetting {
    ImVec4 clip;  // the drawing area's clip rectangle
    ImFont* label_font = nullptr;
    float label_font_size = 0.0f;
    ImTextureID texture = nullptr;  // the font atlas
    ImVec2 white_uv;                // of the atlas in use
    ImDrawListFlags flags = 0;      // the window draw list's
    ImVec2 display_size;            // the window, in points
    ImVec2 framebuffer_scale;       // pixels per point
    ImU32 background = 0;           // what lies under the tiles
    // Holds the crowd's pixels (PanelImage::pixels_texture), which then stand for its tiles;
    // none: every tile is painted on its own.
    ImTextureID crowd_texture = nullptr;

    bool operator==(const PaintSetting& o) const;
};

// Paints the tiles of one directory's geometry as the window shows them: each tile before the
// crowd on its own, in order, then the crowd's pixels at once, then the selection border of a
// tile of the crowd, when one is selected, over them.
class TileBrush {
public:
    TileBrush(const TreemapGeometry& geometry, const ChildList& children,
              const PaintSetting& setting)
        : geometry_(geometry), children_(children), setting_(setting) {}

    // Empties `list` for tiles: the window's flags, the area's clip rectangle, the font texture.
    void start(ImDrawList& list) const;

    // Fill, border and label of tile `tile`, with the selection border when `selected`.
    void paint(ImDrawList& list, std::size_t tile, bool selected) const;

    // The first tile of the crowd, which paint_crowd paints with all the others after it; the
    // tile count when every tile is painted on its own.
    [[nodiscard]] std::size_t crowd() const;
    // The crowd's pixels, if there is a crowd.
    void paint_crowd(ImDrawList& list) const;
    // The selection border of tile `selected` when it belongs to the crowd.
    void paint_crowd_selection(ImDrawList& list, std::size_t selected) const;

    // Everything, in order, with tile `selected` selected (none when past the last tile): the
    // treemap drawn tile by tile.
    void paint_all(ImDrawList& list, std::size_t selected) const;

    [[nodiscard]] const TreemapGeometry& geometry() const { return geometry_; }
    [[nodiscard]] const PaintSetting& setting() const { return setting_; }
    [[nodiscard]] std::size_t size() const { return geometry_.tiles.size(); }

private:
    const TreemapGeometry& geometry_;
    const ChildList& children_;
    const PaintSetting& setting_;
};

}  // namespace tarvok::gui
