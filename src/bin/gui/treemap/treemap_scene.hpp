#pragma once

#include <imgui.h>
#include <toolkit_internals.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "shell/panel_image.hpp"
#include "shell/wake.hpp"
#include "tree/file_node.hpp"
#include "treemap/layout_job.hpp"
#include "treemap/tile_brush.hpp"
#include "treemap/treemap_geometry.hpp"
#include "treemap/treemap_picture.hpp"

namespace tarvok::gui {

// How much of a treemap one frame may paint: a number of tiles, which follows how long frames
// take (the renderer pays for each tile painted), and a time on this thread.
struct PaintBudget {
    std::size_t tiles = 16384;
    double milliseconds = 6.0;
};

// A click on the treemap's area: where the pointer was (window points), and whether it was the
// second press of a double click.
struct AreaClick {
    ImVec2 at;
    bool double_click = false;
};

// The treemap of one directory in one drawing area, kept from frame to frame: its geometry and
// its tiles, painted once into a PanelImage's picture and then only shown, or, where there is no
// picture, drawn tile by tile every frame. Either way the crowd of tiny tiles is painted on the
// CPU, when the PanelImage can show its pixels. Large directories are laid out on a thread of
// their own and their picture is painted over several frames; until every tile is ready none is
// shown, but the tiles can be pointed at and clicked as soon as they are laid out. A layout
// beside the frames rings `wake`, when given, once it is done.
class TreemapScene {
public:
    explicit TreemapScene(std::shared_ptr<Wake> wake = nullptr) : job_(std::move(wake)) {}

    // One frame: brings the treemap of `children` in `area` as far as the budget allows and, once
    // it is complete, draws it into `dl` (whose clip rectangle must be the area's) with tile
    // `selected_child` selected. Uses `image` when given, for the picture when it is available
    // and for the crowd's pixels when `setting` names its pixel texture.
    void draw(ImDrawList& dl, const ChildList& children, const ImRect& area,
              const PaintSetting& setting, std::size_t selected_child, PanelImage* image);

    // Whether the last frame had the geometry of what it was asked to draw: from then on the
    // tiles below can be found, whether or not they are shown yet.
    [[nodiscard]] bool laid_out() const { return laid_out_; }
    // Whether the last frame drew the tiles of what it was asked to (also when there are none).
    [[nodiscard]] bool shown() const { return shown_; }
    // Whether this frame drew the treemap before it was whole: a layout or a painting is under
    // way, and later frames bring it further without input. Laid out, the rest is painting,
    // which takes frames; before, the layout beside the frames is waited for.
    [[nodiscard]] bool unfinished() const;
    // The share of the tiles that is ready, from 0 to 1.
    [[nodiscard]] float progress() const;

    // The geometry last laid out; empty before, and while another is laid out.
    [[nodiscard]] const std::vector<TreemapTile>& tiles() const { return geometry_.tiles; }
    [[nodiscard]] const ImRect& rect(std::size_t tile) const { return geometry_.rects[tile]; }
    [[nodiscard]] const ImRect& area() const { return geometry_.area; }
    [[nodiscard]] std::uint64_t total() const { return geometry_.total; }
    [[nodiscard]] std::optional<std::size_t> tile_at(ImVec2 point) const {
        return geometry_.tile_at(point);
    }

    // Keeps a click that came while the tiles were not laid out (laid_out() false) until they
    // are: take_click then returns it, on the first frame that has them. A click kept for one
    // directory is dropped when another is drawn; a later click replaces it.
    void hold_click(const AreaClick& click);
    [[nodiscard]] std::optional<AreaClick> take_click();

    // The tiles painted per frame at most; follows frame times from here on.
    void set_budget(const PaintBudget& budget) { budget_ = budget; }

private:
    bool lay_out(const ChildList& children, const ImRect& area, ImVec2 scale);
    void adopt(TreemapGeometry geometry, const ChildList& children);
    void follow_frame_time(float seconds);
    bool paint_picture(ImDrawList& dl, const TileBrush& brush, const PaintBudget& budget,
                       std::size_t selected_child, PanelImage& image);

    ChildList::Watch list_;  // the children the geometry is of
    TreemapGeometry geometry_;
    bool laid_out_ = false;
    LayoutJob job_;
    bool in_picture_ = false;  // the picture is of these tiles, painted with painted_with_
    PaintSetting painted_with_;
    TreemapPicture picture_;
    PaintBudget budget_;
    bool shown_ = false;
    int drawn_in_frame_ = -1;  // ImGui's frame count
    ChildList::Watch asked_;   // the children the last frame was asked to draw
    std::optional<AreaClick> held_click_;
    ChildList::Watch held_for_;  // the children the click fell on
};

}  // namespace tarvok::gui
