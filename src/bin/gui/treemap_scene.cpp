/*
 * Lays out the children of one directory as tiles when it is built, paints them once into a
 * scratch draw list, and keeps the vertices and indices in chunks whose indices count from the
 * chunk's first vertex. Drawing then copies ranges of that recording into the target list, and
 * paints only the selected tile afresh, between the tiles before and after it. Names are read from
 * the child list handed to each draw, so that list must be the one the tiles were laid out from.
 */
#include "treemap_scene.hpp"

#include <cstring>

namespace tarvok::gui {
namespace {

// A recorded run of tiles is closed before its vertices could outgrow 16-bit indices; one
// tile (fill, border, a label that fits its width) stays far below the remaining headroom.
constexpr unsigned CHUNK_VERTEX_LIMIT = 65536u - 16384u;

bool same(ImVec2 a, ImVec2 b) {
    return a.x == b.x && a.y == b.y;
}
bool same(ImVec4 a, ImVec4 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

}  // namespace

// Floats are compared exactly, so any change in position or size, however small, makes two
// settings differ.
bool SceneSetting::operator==(const SceneSetting& o) const {
    return same(area.Min, o.area.Min) && same(area.Max, o.area.Max) && same(clip, o.clip) &&
           label_font == o.label_font && label_font_size == o.label_font_size &&
           texture == o.texture && flags == o.flags && same(white_uv, o.white_uv);
}

// The order matters: rects_ and fills_ run parallel to tiles_, one entry per tile, and record()
// paints from all three.
TreemapScene::TreemapScene(const ChildList& children, const SceneSetting& setting)
    : list_(children), setting_(setting) {
    tiles_ = layout_treemap(as_span(children), setting.area.GetWidth(), setting.area.GetHeight());
    // Sums every child, including those for which the layout made no tile.
    for (const FileNode& child : children) total_ = saturating_add(total_, child.size);
    rects_.reserve(tiles_.size());
    fills_.reserve(tiles_.size());
    for (const TreemapTile& tile : tiles_) {
        rects_.push_back(tile_rect(setting.area.Min, tile));
        fills_.push_back(tile_fill_color(tile.is_dir, tile.child_index, tile.share));
    }
    // The grid is built from rects_ and tile_at() hands it the same vector again, so the
    // rectangles must not change after this.
    grid_ = TileGrid(rects_, setting.area);
    record(children);
}

std::optional<std::size_t> TreemapScene::tile_at(ImVec2 point) const {
    return grid_.topmost_at(point, rects_);
}

TilePainter TreemapScene::painter(ImDrawList& dl) const {
    const ImVec4& c = setting_.clip;
    return {&dl, setting_.label_font, setting_.label_font_size,
            ImRect(ImVec2(c.x, c.y), ImVec2(c.z, c.w))};
}

void TreemapScene::paint(ImDrawList& dl, const ChildList& children, std::size_t tile,
                         bool selected) const {
    const TreemapTile& t = tiles_[tile];
    paint_tile(painter(dl), rects_[tile], fills_[tile], selected, children[t.child_index].name);
}

// Tile i owns the vertices from tile_vertex_[i] up to tile_vertex_[i + 1], and likewise its
// indices; hence both tables hold one entry more than there are tiles.
void TreemapScene::record(const ChildList& children) {
    ImDrawList scratch(ImGui::GetDrawListSharedData());
    const auto restart = [&] {
        scratch._ResetForNewFrame();
        // With vertex offsets allowed, ImGui could start a new vertex base in the middle of a
        // chunk, and the indices would no longer count from the chunk's start.
        scratch.Flags = setting_.flags & ~ImDrawListFlags_AllowVtxOffset;
        const ImVec4& c = setting_.clip;
        scratch.PushClipRect(ImVec2(c.x, c.y), ImVec2(c.z, c.w));
        scratch.PushTextureID(setting_.texture);
    };
    const auto flush = [&] {
        vertices_.insert(vertices_.end(), scratch.VtxBuffer.begin(), scratch.VtxBuffer.end());
        indices_.insert(indices_.end(), scratch.IdxBuffer.begin(), scratch.IdxBuffer.end());
    };
    // Vertices already flushed plus those still in the scratch list, so positions keep rising
    // across chunks although the scratch list restarts at zero.
    const auto recorded = [&](const ImVector<ImDrawVert>& v, const auto& out) {
        return static_cast<std::uint32_t>(out.size() + static_cast<std::size_t>(v.Size));
    };
    // Fill and border of an unselected tile; labels add a little on top.
    vertices_.reserve(tiles_.size() * 12);
    indices_.reserve(tiles_.size() * 30);
    tile_vertex_.reserve(tiles_.size() + 1);
    tile_index_.reserve(tiles_.size() + 1);
    restart();
    chunks_.push_back({0, 0});
    tile_vertex_.push_back(0);
    tile_index_.push_back(0);
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        // Tested before painting, so a tile is never split between chunks. The limit is 49152: a
        // tile that starts there still joins the chunk and has 16384 vertices of room.
        if (scratch._VtxCurrentIdx > CHUNK_VERTEX_LIMIT) {
            // Flushing has to come first, since restart() empties the scratch buffers.
            flush();
            restart();
            chunks_.back().end_tile = i;
            chunks_.push_back({i, i});
        }
        paint(scratch, children, i, false);
        tile_vertex_.push_back(recorded(scratch.VtxBuffer, vertices_));
        tile_index_.push_back(static_cast<std::uint32_t>(indices_.size()) +
                              static_cast<std::uint32_t>(scratch.IdxBuffer.Size));
    }
    flush();
    chunks_.back().end_tile = tiles_.size();
}

void TreemapScene::draw(ImDrawList& dl, const ChildList& children,
                        std::uint64_t selected_child) const {
    // Tile i is child i: the layout places children in order and only drops a tail.
    const std::size_t selected =
        selected_child < tiles_.size() ? static_cast<std::size_t>(selected_child) : tiles_.size();
    if ((dl.Flags & ImDrawListFlags_AllowVtxOffset) == 0) {
        // Without vertex offsets the recording cannot be spliced in; paint tile by tile.
        for (std::size_t i = 0; i < tiles_.size(); ++i) paint(dl, children, i, i == selected);
        return;
    }
    // One allocation up front instead of a chain of doublings on the first frame.
    dl.VtxBuffer.reserve(dl.VtxBuffer.Size + static_cast<int>(vertices_.size()) + 1024);
    dl.IdxBuffer.reserve(dl.IdxBuffer.Size + static_cast<int>(indices_.size()) + 4096);
    // With 10 tiles and tile 3 selected, this copies 0 to 2, then 3 is painted and 4 to 9 are
    // copied. Without a selection, selected equals the tile count and this one call copies
    // everything.
    copy_tiles(dl, 0, selected);
    if (selected < tiles_.size()) {
        paint(dl, children, selected, true);
        copy_tiles(dl, selected + 1, tiles_.size());
    }
}

// Cuts the range [first, end) at chunk borders, as each chunk has its own index base. With chunks
// 0 to 4000 and 4000 to 9000, the range 3500 to 5000 becomes 3500 to 4000 and 4000 to 5000.
void TreemapScene::copy_tiles(ImDrawList& dl, std::size_t first, std::size_t end) const {
    for (const Chunk& chunk : chunks_) {
        const std::size_t a = std::max(first, chunk.first_tile);
        const std::size_t b = std::min(end, chunk.end_tile);
        if (a < b) copy_piece(dl, chunk, a, b);
    }
}

void TreemapScene::copy_piece(ImDrawList& dl, const Chunk& chunk, std::size_t first,
                              std::size_t end) const {
    const std::uint32_t v0 = tile_vertex_[first];
    const std::uint32_t i0 = tile_index_[first];
    const auto vertex_count = static_cast<int>(tile_vertex_[end] - v0);
    const auto index_count = static_cast<int>(tile_index_[end] - i0);
    if (index_count == 0) return;
    // Start a fresh vertex base so the recorded, run-relative indices stay valid.
    dl._CmdHeader.VtxOffset = static_cast<unsigned>(dl.VtxBuffer.Size);
    // Also sets the list's current index back to zero, and opens a new draw command if the present
    // one already holds elements.
    dl._OnChangedVtxOffset();
    dl.PrimReserve(index_count, vertex_count);
    std::memcpy(dl._VtxWritePtr, &vertices_[v0],
                static_cast<std::size_t>(vertex_count) * sizeof(ImDrawVert));
    // Vertices of the chunk that precede this piece and are not copied. If the chunk starts at
    // vertex 50000 and the piece at 50400, base is 400 and a recorded index 402 becomes 2.
    const std::uint32_t base = v0 - tile_vertex_[chunk.first_tile];
    if (base == 0) {
        std::memcpy(dl._IdxWritePtr, &indices_[i0],
                    static_cast<std::size_t>(index_count) * sizeof(ImDrawIdx));
    } else {
        for (int k = 0; k < index_count; ++k) {
            dl._IdxWritePtr[k] =
                static_cast<ImDrawIdx>(indices_[i0 + static_cast<unsigned>(k)] - base);
        }
    }
    // PrimReserve leaves these to whoever fills the space. Without the step, the selected tile
    // painted next would overwrite this piece and index into its vertices.
    dl._VtxWritePtr += vertex_count;
    dl._IdxWritePtr += index_count;
    dl._VtxCurrentIdx += static_cast<unsigned>(vertex_count);
}

}  // namespace tarvok::gui
