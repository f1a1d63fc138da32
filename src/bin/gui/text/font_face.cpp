/*
 * Opens a font held in memory with FreeType, reads one fact from it and closes it again. Each call
 * has its own library instance, so no state is shared between calls; a font that cannot be opened
 * yields an empty set or 0.
 */
#include "text/font_face.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace tarvok::gui {

CharSet font_coverage(const unsigned char* data, std::size_t size) {
    CharSet covered;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return covered;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, data, static_cast<FT_Long>(size), 0, &face) == 0) {
        FT_UInt glyph = 0;
        // FreeType reports the end of the character map by setting the glyph index to 0.
        for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0;
             c = FT_Get_Next_Char(face, c, &glyph)) {
            covered.add(static_cast<char32_t>(c));
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return covered;
}

float em_fraction(const unsigned char* data, std::size_t size, int face_index) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return 0.0f;
    float fraction = 0.0f;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, data, static_cast<FT_Long>(size), face_index, &face) == 0) {
        // The descender is normally negative, so subtracting it adds the depth below the baseline:
        // 900 and -350 make a line of 1250, and an em of 1000 units gives 0.8.
        const int line = face->ascender - face->descender;
        if (line > 0) fraction = static_cast<float>(face->units_per_EM) / static_cast<float>(line);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return fraction;
}

}  // namespace tarvok::gui
