/*
 * Opens a font face from memory with FreeType, sizes it once, and turns glyph indices into 8-bit
 * coverage bitmaps. The constructor sets face_ only after every step has succeeded, so a null
 * face_ marks a failed open. The scale, ascender and render methods test for that and return zero
 * or nothing.
 */
#include "text/glyph_raster.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>

namespace tarvok::gui {
namespace {

FT_Face as_face(void* face) {
    return static_cast<FT_Face>(face);
}

// FreeType's 26.6 fixed point rounded up to whole pixels, as the builder rounds metrics.
int ceil_pixels(FT_Pos value) {
    // Adding 63 and masking rounds up: 65 becomes 128, thus 2 pixels, while 64 stays 1.
    return static_cast<int>((value + 63) & -64) / 64;
}

}  // namespace

// FreeType reads the font from `bytes` without copying, so they must outlive this object.
FaceRaster::FaceRaster(std::span<const unsigned char> bytes, int face_index, int pixel_height) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return;
    // Stored at once so that the destructor frees the library even if a later step fails.
    library_ = library;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), face_index,
                           &face) != 0) {
        return;
    }
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
    request.height = static_cast<FT_Long>(pixel_height) * 64;
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 || FT_Request_Size(face, &request) != 0) {
        // face_ is still null here, so the destructor would not release this face.
        FT_Done_Face(face);
        return;
    }
    face_ = face;
}

FaceRaster::~FaceRaster() {
    // The face goes first, because closing the library destroys the faces it still holds.
    if (face_ != nullptr) FT_Done_Face(as_face(face_));
    if (library_ != nullptr) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

std::int32_t FaceRaster::em_scale() const {
    if (face_ == nullptr) return 0;
    const FT_Face face = as_face(face_);
    // x_scale is 16.16 fixed point: 2048 units at 0x8000 (one half) give 1024, or 16 pixels.
    return static_cast<std::int32_t>(FT_MulFix(face->units_per_EM, face->size->metrics.x_scale));
}

int FaceRaster::ascender() const {
    return face_ == nullptr ? 0 : ceil_pixels(as_face(face_)->size->metrics.ascender);
}

std::optional<GlyphBitmap> FaceRaster::render(std::uint32_t glyph) const {
    if (face_ == nullptr) return std::nullopt;
    const FT_Face face = as_face(face_);
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        return std::nullopt;
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    // A blank glyph such as a space has no rows and passes, giving empty coverage.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows != 0) return std::nullopt;
    GlyphBitmap out;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    out.coverage.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    for (int row = 0; row < out.height; ++row) {
        // Rows are copied singly since FreeType's pitch may differ from the width, while
        // `coverage` is packed tight.
        std::memcpy(out.coverage.data() + static_cast<std::size_t>(row * out.width),
                    bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch,
                    static_cast<std::size_t>(out.width));
    }
    return out;
}

}  // namespace tarvok::gui
