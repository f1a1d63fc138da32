#include "treemap/treemap_scene.hpp"

#include <cstring>

namespace tarvok::gui {
namespace {

// A recorded run of tiles is closed before its vertices could outgrow 16-bit indices; one
// tile (fill, border, a label that fits its width) stays far below the remaining headroom.
constexpr unsigned CHUNK_VERTEX_LIMIT = 65536u - 16384u;
// Room reserved for one run up front, so that it never grows by copying. Pages of the reserve
// that a run leaves unused are never touched.
constexpr int CHUNK_VERTEX_RESERVE = 65536;
constexpr int CHUNK_INDEX_RESERVE = 4 * 65536;

bool same(ImVec2 a, ImVec2 b) {
    return a.x == b.x && a.y == b.y;
}
bool same(ImVec4 a, ImVec4 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

}  // namespace

bool SceneSetting::operator==(const SceneSetting& o) const {
    return same(area.Min, o.area.Min) && same(area.Max, o.area.Max) && same(clip, o.clip) &&
           label_font == o.label_font && label_font_size == o.label_font_size &&
           texture == o.texture && flags == o.flags && same(white_uv, o.white_uv);
}

TreemapScene::TreemapScene(const ChildList& children, const SceneSetting& setting) {
    rebuild(children, setting);
}

void TreemapScene::rebuild(const ChildList& children, const SceneSetting& setting) {
    list_ = ListWatch(children);
    setting_ = setting;
    tiles_ = layout_treemap(as_span(children), setting.area.GetWidth(), setting.area.GetHeight());
    total_ = 0;
    for (const FileNode& child : children) total_ = saturating_add(total_, child.size);
    rects_.clear();
    fills_.clear();
    rects_.reserve(tiles_.size());
    fills_.reserve(tiles_.size());
    for (const TreemapTile& tile : tiles_) {
        rects_.push_back(tile_rect(setting.area.Min, tile));
        fills_.push_back(tile_fill_color(tile.is_dir, tile.child_index, tile.share));
    }
    grid_ = TileGrid(rects_, setting.area);
    // ImVector copies deeply: buffers change hands by swapping.
    spare_.resize(chunks_.size());
    for (std::size_t i = 0; i < chunks_.size(); ++i) {
        spare_[i].vertices.swap(chunks_[i].vertices);
        spare_[i].indices.swap(chunks_[i].indices);
    }
    chunks_.clear();
    tile_vertex_.clear();
    tile_index_.clear();
    recorded_vertices_ = 0;
    recorded_indices_ = 0;
    record(children);
    spare_.clear();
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

void TreemapScene::start_chunk(ImDrawList& scratch, std::size_t first_tile) {
    if (!spare_.empty()) {
        scratch.VtxBuffer.swap(spare_.back().vertices);
        scratch.IdxBuffer.swap(spare_.back().indices);
        spare_.pop_back();
    }
    scratch._ResetForNewFrame();
    scratch.VtxBuffer.reserve(CHUNK_VERTEX_RESERVE);
    scratch.IdxBuffer.reserve(CHUNK_INDEX_RESERVE);
    scratch.Flags = setting_.flags & ~ImDrawListFlags_AllowVtxOffset;
    const ImVec4& c = setting_.clip;
    scratch.PushClipRect(ImVec2(c.x, c.y), ImVec2(c.z, c.w));
    scratch.PushTextureID(setting_.texture);
    chunks_.emplace_back().first_tile = first_tile;
}

void TreemapScene::record(const ChildList& children) {
    ImDrawList scratch(ImGui::GetDrawListSharedData());
    // The chunk takes the scratch list's buffers over instead of copying them.
    const auto close_chunk = [&](std::size_t end_tile) {
        Chunk& chunk = chunks_.back();
        chunk.end_tile = end_tile;
        chunk.vertices.swap(scratch.VtxBuffer);
        chunk.indices.swap(scratch.IdxBuffer);
        recorded_vertices_ += static_cast<std::size_t>(chunk.vertices.Size);
        recorded_indices_ += static_cast<std::size_t>(chunk.indices.Size);
    };
    tile_vertex_.reserve(tiles_.size());
    tile_index_.reserve(tiles_.size());
    start_chunk(scratch, 0);
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        if (scratch._VtxCurrentIdx > CHUNK_VERTEX_LIMIT) {
            close_chunk(i);
            start_chunk(scratch, i);
        }
        tile_vertex_.push_back(static_cast<std::uint32_t>(scratch.VtxBuffer.Size));
        tile_index_.push_back(static_cast<std::uint32_t>(scratch.IdxBuffer.Size));
        paint(scratch, children, i, false);
    }
    close_chunk(tiles_.size());
}

void TreemapScene::draw(ImDrawList& dl, const ChildList& children,
                        std::uint64_t selected_child) const {
    // Tile i is child i: the layout places children in order and only drops a tail.
    const std::size_t selected =
        selected_child < tiles_.size() ? static_cast<std::size_t>(selected_child) : tiles_.size();
    if ((dl.Flags & ImDrawListFlags_AllowVtxOffset) == 0) {
        // Without vertex offsets the recording cannot be spliced in; paint tile by tile. The
        // whole panel then shares one vertex base, which 32-bit indices reach to its end.
        static_assert(sizeof(ImDrawIdx) == 4, "every tile must be reachable from one base");
        for (std::size_t i = 0; i < tiles_.size(); ++i) paint(dl, children, i, i == selected);
        return;
    }
    // One allocation up front instead of a chain of doublings on the first frame.
    dl.VtxBuffer.reserve(dl.VtxBuffer.Size + static_cast<int>(recorded_vertices_) + 1024);
    dl.IdxBuffer.reserve(dl.IdxBuffer.Size + static_cast<int>(recorded_indices_) + 4096);
    copy_tiles(dl, 0, selected);
    if (selected < tiles_.size()) {
        paint(dl, children, selected, true);
        copy_tiles(dl, selected + 1, tiles_.size());
    }
}

void TreemapScene::copy_tiles(ImDrawList& dl, std::size_t first, std::size_t end) const {
    for (const Chunk& chunk : chunks_) {
        const std::size_t a = std::max(first, chunk.first_tile);
        const std::size_t b = std::min(end, chunk.end_tile);
        if (a < b) copy_piece(dl, chunk, a, b);
    }
}

void TreemapScene::copy_piece(ImDrawList& dl, const Chunk& chunk, std::size_t first,
                              std::size_t end) const {
    const auto offset = [&](const std::vector<std::uint32_t>& starts, int chunk_size,
                            std::size_t tile) {
        return tile == chunk.end_tile ? static_cast<std::uint32_t>(chunk_size) : starts[tile];
    };
    const std::uint32_t v0 = tile_vertex_[first];
    const std::uint32_t i0 = tile_index_[first];
    const auto vertex_count = static_cast<int>(offset(tile_vertex_, chunk.vertices.Size, end) - v0);
    const auto index_count = static_cast<int>(offset(tile_index_, chunk.indices.Size, end) - i0);
    if (index_count == 0) return;
    // Start a fresh vertex base so the recorded, chunk-relative indices stay valid.
    dl._CmdHeader.VtxOffset = static_cast<unsigned>(dl.VtxBuffer.Size);
    dl._OnChangedVtxOffset();
    dl.PrimReserve(index_count, vertex_count);
    std::memcpy(dl._VtxWritePtr, chunk.vertices.Data + v0,
                static_cast<std::size_t>(vertex_count) * sizeof(ImDrawVert));
    if (v0 == 0) {
        std::memcpy(dl._IdxWritePtr, chunk.indices.Data + i0,
                    static_cast<std::size_t>(index_count) * sizeof(ImDrawIdx));
    } else {
        for (int k = 0; k < index_count; ++k) {
            dl._IdxWritePtr[k] =
                static_cast<ImDrawIdx>(chunk.indices.Data[i0 + static_cast<unsigned>(k)] - v0);
        }
    }
    dl._VtxWritePtr += vertex_count;
    dl._IdxWritePtr += index_count;
    dl._VtxCurrentIdx += static_cast<unsigned>(vertex_count);
}

}  // namespace tarvok::gui
