#include "treemap/tile_recording.hpp"

#include <algorithm>
#include <cstring>

namespace tarvok::gui {
namespace {

constexpr bool SHORT_INDICES = sizeof(ImDrawIdx) == 2;
// With 16-bit indices a run is closed before its vertices could outgrow them; one tile (fill,
// border, a label that fits its width) stays far below the remaining headroom.
constexpr unsigned CHUNK_VERTEX_LIMIT = SHORT_INDICES ? 65536u - 16384u : 0xC0000000u;

}  // namespace

void TileRecording::clear() {
    // ImVector copies deeply: buffers change hands by swapping.
    spare_.resize(chunks_.size());
    for (std::size_t i = 0; i < chunks_.size(); ++i) {
        spare_[i].vertices.swap(chunks_[i].vertices);
        spare_[i].indices.swap(chunks_[i].indices);
    }
    chunks_.clear();
    tile_vertex_.clear();
    tile_index_.clear();
    recorded_ = 0;
    recorded_vertices_ = 0;
    recorded_indices_ = 0;
    open_ = false;
}

void TileRecording::open_chunk(const TileBrush& brush) {
    if (!scratch_) scratch_ = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
    if (!spare_.empty()) {
        scratch_->VtxBuffer.swap(spare_.back().vertices);
        scratch_->IdxBuffer.swap(spare_.back().indices);
        spare_.pop_back();
    }
    brush.start(*scratch_);
    // The recording is copied in at any vertex base, or re-based when copied.
    scratch_->Flags &= ~ImDrawListFlags_AllowVtxOffset;
    chunks_.emplace_back().first_tile = tile_vertex_.size();
    open_ = true;
}

// The chunk takes the scratch list's buffers over instead of copying them.
void TileRecording::close_chunk() {
    Chunk& chunk = chunks_.back();
    chunk.end_tile = tile_vertex_.size();
    chunk.vertices.swap(scratch_->VtxBuffer);
    chunk.indices.swap(scratch_->IdxBuffer);
    recorded_vertices_ += static_cast<std::size_t>(chunk.vertices.Size);
    recorded_indices_ += static_cast<std::size_t>(chunk.indices.Size);
    open_ = false;
}

void TileRecording::record(const TileBrush& brush, std::size_t end) {
    end = std::min(end, brush.size());
    if (recorded_ >= end) return;
    const std::size_t crowd = brush.crowd();
    tile_vertex_.reserve(crowd);
    tile_index_.reserve(crowd);
    if (!open_) open_chunk(brush);
    for (std::size_t i = tile_vertex_.size(); i < std::min(end, crowd); ++i) {
        if (scratch_->_VtxCurrentIdx > CHUNK_VERTEX_LIMIT) {
            close_chunk();
            open_chunk(brush);
        }
        tile_vertex_.push_back(static_cast<std::uint32_t>(scratch_->VtxBuffer.Size));
        tile_index_.push_back(static_cast<std::uint32_t>(scratch_->IdxBuffer.Size));
        brush.paint(*scratch_, i, false);
    }
    recorded_ = end > crowd ? brush.size() : end;
    if (recorded_ == brush.size()) {
        close_chunk();
        spare_.clear();
    }
}

void TileRecording::draw(ImDrawList& dl, const TileBrush& brush, std::size_t selected) const {
    const std::size_t count = tile_vertex_.size();
    if (SHORT_INDICES && (dl.Flags & ImDrawListFlags_AllowVtxOffset) == 0) {
        // Without vertex offsets the recording cannot be spliced in; paint tile by tile. The
        // whole panel then shares 16-bit indices: the smallest tiles, last in order, give way.
        std::size_t i = 0;
        for (; i < count && dl._VtxCurrentIdx < CHUNK_VERTEX_LIMIT; ++i) {
            brush.paint(dl, i, i == selected);
        }
        if (selected >= i && selected < count) brush.paint(dl, selected, true);
    } else {
        // One allocation up front instead of a chain of doublings on the first frame.
        dl.VtxBuffer.reserve(dl.VtxBuffer.Size + static_cast<int>(recorded_vertices_) + 1024);
        dl.IdxBuffer.reserve(dl.IdxBuffer.Size + static_cast<int>(recorded_indices_) + 4096);
        copy_tiles(dl, 0, std::min(selected, count));
        if (selected < count) {
            brush.paint(dl, selected, true);
            copy_tiles(dl, selected + 1, count);
        }
    }
    brush.paint_crowd(dl);
    brush.paint_crowd_selection(dl, selected);
}

void TileRecording::copy_tiles(ImDrawList& dl, std::size_t first, std::size_t end) const {
    for (const Chunk& chunk : chunks_) {
        const std::size_t a = std::max(first, chunk.first_tile);
        const std::size_t b = std::min(end, chunk.end_tile);
        if (a < b) copy_piece(dl, chunk, a, b);
    }
}

void TileRecording::copy_piece(ImDrawList& dl, const Chunk& chunk, std::size_t first,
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
    // With vertex offsets, a fresh vertex base keeps the recorded, chunk-relative indices valid;
    // without, they are moved to where the copy lands.
    std::uint32_t base = 0;
    if ((dl.Flags & ImDrawListFlags_AllowVtxOffset) != 0) {
        dl._CmdHeader.VtxOffset = static_cast<unsigned>(dl.VtxBuffer.Size);
        dl._OnChangedVtxOffset();
    } else {
        base = dl._VtxCurrentIdx;
    }
    dl.PrimReserve(index_count, vertex_count);
    std::memcpy(dl._VtxWritePtr, chunk.vertices.Data + v0,
                static_cast<std::size_t>(vertex_count) * sizeof(ImDrawVert));
    if (v0 == base) {
        std::memcpy(dl._IdxWritePtr, chunk.indices.Data + i0,
                    static_cast<std::size_t>(index_count) * sizeof(ImDrawIdx));
    } else {
        for (int k = 0; k < index_count; ++k) {
            dl._IdxWritePtr[k] = static_cast<ImDrawIdx>(
                chunk.indices.Data[i0 + static_cast<unsigned>(k)] - v0 + base);
        }
    }
    dl._VtxWritePtr += vertex_count;
    dl._IdxWritePtr += index_count;
    dl._VtxCurrentIdx += static_cast<unsigned>(vertex_count);
}

}  // namespace tarvok::gui
