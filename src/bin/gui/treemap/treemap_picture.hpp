#pragma once

#include <imgui.h>
#include <toolkit_internals.hpp>

#include <cstddef>
#include <memory>
#include <optional>

#include "shell/panel_image.hpp"
#include "treemap/tile_brush.hpp"

namespace tarvok::gui {

// A directory's tiles painted once into a PanelImage, a run at a time (the crowd at once), and
// then only shown. The selected tile is painted into the picture too: when the selection moves,
// the pixels that the old and the new selected tile can reach are painted again from the
// background up, as TileBrush::paint_all paints them, cut to those pixels, so each pixel ends
// up as painting everything would leave it.
class TreemapPicture {
public:
    // Starts a new picture: nothing painted, nothing selected.
    void restart(PanelImage& image, const TileBrush& brush);

    // Paints tiles from the first not yet painted up to `end`; past the start of the crowd, the
    // whole crowd.
    void paint(const TileBrush& brush, std::size_t end);
    [[nodiscard]] std::size_t painted() const { return painted_; }

    // Once every tile is painted: paints tile `selected` (none when past the last tile) with
    // the selection border, and the tile selected before without.
    void select(const TileBrush& brush, std::size_t selected);

    // Hands what this frame painted over to the image.
    void hand_over(PanelImage& image);

    // Shows the picture in the geometry's area of `dl`, whose clip rectangle must be the area's.
    void draw(ImDrawList& dl, const PanelImage& image, const TileBrush& brush) const;

private:
    void repaint(ImDrawList& list, const TileBrush& brush, const ImRect& region,
                 std::size_t selected) const;
    [[nodiscard]] ImRect reach(const TileBrush& brush, std::size_t tile) const;
    ImDrawList& list(const TileBrush& brush);

    std::unique_ptr<ImDrawList> list_;  // what this frame paints
    bool started_ = false;
    std::size_t painted_ = 0;
    std::optional<std::size_t> selected_;
};

}  // namespace tarvok::gui
