#pragma once

#include <imgui.h>
#include <toolkit_internals.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "treemap/tile_brush.hpp"

namespace tarvok::gui {

// The draw commands of a directory's tiles, recorded once and copied into the window's draw
// list every frame: drawing without a kept picture, as a renderer that cannot keep one must.
// Tiles before the crowd are recorded in order, a run at a time, and the crowd at once; drawn,
// they are what TileBrush::paint_all paints, the selected tile painted in its place.
class TileRecording {
public:
    // Forgets every tile recorded, keeping the memory for the next recording.
    void clear();

    // Records tiles from the first not yet recorded up to `end`; past the start of the crowd,
    // the whole crowd.
    void record(const TileBrush& brush, std::size_t end);
    [[nodiscard]] std::size_t recorded() const { return recorded_; }

    // Draws every tile in order into `dl`, the one at `selected` with the selection border.
    // `dl` must hold the clip rectangle and texture the tiles were recorded with.
    void draw(ImDrawList& dl, const TileBrush& brush, std::size_t selected) const;

private:
    // A run of tiles small enough for 16-bit indices counted from the run's first vertex.
    struct Chunk {
        std::size_t first_tile = 0;
        std::size_t end_tile = 0;
        ImVector<ImDrawVert> vertices;
        ImVector<ImDrawIdx> indices;
    };

    void open_chunk(const TileBrush& brush);
    void close_chunk();
    void copy_tiles(ImDrawList& dl, std::size_t first, std::size_t end) const;
    void copy_piece(ImDrawList& dl, const Chunk& chunk, std::size_t first, std::size_t end) const;

    std::unique_ptr<ImDrawList> scratch_;  // the chunk being recorded
    bool open_ = false;
    std::deque<Chunk> chunks_;  // grows without copying recorded buffers
    std::vector<Chunk> spare_;  // buffers of an earlier recording
    // Where each tile's vertices and indices begin within its chunk.
    std::vector<std::uint32_t> tile_vertex_;
    std::vector<std::uint32_t> tile_index_;
    std::size_t recorded_ = 0;  // tiles, the crowd's included once it is reached
    std::size_t recorded_vertices_ = 0;
    std::size_t recorded_indices_ = 0;
};

}  // namespace tarvok::gui
