#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "app/list_watch.hpp"
#include "file_node.hpp"
#include "treemap/tile_grid.hpp"
#include "treemap/treemap_paint.hpp"
#include "treemap_layout.hpp"

namespace tarvok::gui {

// Everything a recorded scene depends on besides the directory itself.
struct SceneSetting {
    ImRect area;
    ImVec4 clip;
    ImFont* label_font = nullptr;
    float label_font_size = 0.0f;
    ImTextureID texture = nullptr;
    ImDrawListFlags flags = 0;
    ImVec2 white_uv;

    bool operator==(const SceneSetting& o) const;
};

// The treemap of one directory in one drawing area: its tiles, their rectangles, a grid to
// find the tile under the pointer, and the draw commands of every unselected tile recorded
// once, so that a frame only copies them into the window's draw list.
class TreemapScene {
public:
    TreemapScene() = default;
    TreemapScene(const ChildList& children, const SceneSetting& setting);

    // Shows `children` in `setting` from now on, as a new scene would, but keeps the recording
    // buffers: a resized window or another directory writes into memory already paged in.
    void rebuild(const ChildList& children, const SceneSetting& setting);

    [[nodiscard]] bool shows(const ChildList& children, const SceneSetting& setting) const {
        return list_.watches(children) && setting_ == setting;
    }

    [[nodiscard]] const std::vector<TreemapTile>& tiles() const { return tiles_; }
    [[nodiscard]] const ImRect& rect(std::size_t tile) const { return rects_[tile]; }
    // Sum of all children's sizes, saturating.
    [[nodiscard]] std::uint64_t total() const { return total_; }

    // Position in tiles() of the tile under `point`: the last one drawn that contains it.
    [[nodiscard]] std::optional<std::size_t> tile_at(ImVec2 point) const;

    // Draws every tile in order into `dl`, the one at `selected_child` with the selection
    // border. `dl` must hold the clip rectangle and texture the scene was recorded with.
    void draw(ImDrawList& dl, const ChildList& children, std::uint64_t selected_child) const;

private:
    // The recorded draw data of a run of tiles, small enough for 16-bit indices that count
    // from the run's first vertex.
    struct Chunk {
        std::size_t first_tile = 0;
        std::size_t end_tile = 0;
        ImVector<ImDrawVert> vertices;
        ImVector<ImDrawIdx> indices;
    };

    void record(const ChildList& children);
    void start_chunk(ImDrawList& scratch, std::size_t first_tile);
    void paint(ImDrawList& dl, const ChildList& children, std::size_t tile, bool selected) const;
    void copy_tiles(ImDrawList& dl, std::size_t first, std::size_t end) const;
    void copy_piece(ImDrawList& dl, const Chunk& chunk, std::size_t first, std::size_t end) const;
    [[nodiscard]] TilePainter painter(ImDrawList& dl) const;

    ListWatch list_;
    SceneSetting setting_;
    std::vector<TreemapTile> tiles_;
    std::vector<ImRect> rects_;
    std::vector<ImU32> fills_;
    std::uint64_t total_ = 0;
    TileGrid grid_;
    // Where each tile's vertices and indices begin within its chunk.
    std::vector<std::uint32_t> tile_vertex_;
    std::vector<std::uint32_t> tile_index_;
    std::deque<Chunk> chunks_;  // grows without copying recorded buffers
    std::vector<Chunk> spare_;  // the previous recording's buffers, while rebuilding
    std::size_t recorded_vertices_ = 0;
    std::size_t recorded_indices_ = 0;
};

}  // namespace tarvok::gui
