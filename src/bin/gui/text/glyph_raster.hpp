#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tarvok::gui {

// A glyph's coverage, 8 bits a pixel, and where it lies from the pen on the baseline.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;                         // from the pen rightwards
    int top = 0;                          // from the baseline upwards
    std::vector<unsigned char> coverage;  // rows top down, `width` bytes each
};

// One face at one size, sized and rasterised as the atlas builder (ImGui's FreeType builder)
// sizes and rasterises the characters it bakes: `pixel_height` from ascender to descender, light
// hinting, outlines only. For the glyphs a shaper picks that no character maps to, so that they
// look as their neighbours do. One thread at a time.
class FaceRaster {
public:
    FaceRaster(std::span<const unsigned char> bytes, int face_index, int pixel_height);
    ~FaceRaster();
    FaceRaster(const FaceRaster&) = delete;
    FaceRaster& operator=(const FaceRaster&) = delete;

    [[nodiscard]] bool opened() const { return face_ != nullptr; }
    // Pixels per em in 1/64 pixel: the scale to shape this face with at this size.
    [[nodiscard]] std::int32_t em_scale() const;
    // The ascender in whole pixels, rounded up as the builder rounds it.
    [[nodiscard]] int ascender() const;

    // `glyph` drawn, or nothing when the face cannot draw it.
    [[nodiscard]] std::optional<GlyphBitmap> render(std::uint32_t glyph) const;

private:
    void* library_ = nullptr;  // FT_Library
    void* face_ = nullptr;     // FT_Face
};

}  // namespace tarvok::gui
