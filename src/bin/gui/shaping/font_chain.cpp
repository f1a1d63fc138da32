/*
 * Turns font files in memory into HarfBuzz fonts and finds which of them draws a code point. The
 * constructor does all the building; lookups then only read, trying faces in the order given. The
 * destructor releases the fonts before the members that keep their bytes alive go.
 */
#include "shaping/font_chain.hpp"

#include <hb.h>

namespace tarvok::gui {

FontChain::FontChain(std::vector<FaceSource> faces) : language_(hb_language_get_default()) {
    faces_.reserve(faces.size());
    for (FaceSource& source : faces) {
        // The blob points into `bytes` without copying them; `keep`, moved into `faces_` with the
        // source, holds them.
        hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(source.bytes.data()),
                                         static_cast<unsigned>(source.bytes.size()),
                                         HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(source.face_index));
        // The face has its own reference to the blob, as the font has to the face: only ours is
        // dropped.
        hb_blob_destroy(blob);
        hb_font_t* font = hb_font_create(face);  // OpenType's own metrics, unhinted
        hb_face_destroy(face);
        hb_font_set_scale(font, source.scale, source.scale);
        // Immutable from here on: every thread may shape with it.
        hb_font_make_immutable(font);
        faces_.push_back({std::move(source), font});
    }
}

FontChain::~FontChain() {
    for (const Face& face : faces_) hb_font_destroy(face.font);
}

std::uint32_t FontChain::glyph_of(std::size_t face, char32_t c) const {
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(faces_[face].font, c, &glyph) ? glyph : 0;
}

std::optional<std::uint16_t> FontChain::face_for(char32_t c) const {
    for (std::size_t i = 0; i < faces_.size(); ++i) {
        if (glyph_of(i, c) != 0) return static_cast<std::uint16_t>(i);
    }
    return std::nullopt;
}

bool FontChain::same_faces(const FontChain& other) const {
    if (faces_.size() != other.faces_.size()) return false;
    for (std::size_t f = 0; f < faces_.size(); ++f) {
        const FaceSource& a = faces_[f].source;
        const FaceSource& b = other.faces_[f].source;
        // Bytes are compared by address, not content: one file loaded twice counts as different.
        if (a.bytes.data() != b.bytes.data() || a.bytes.size() != b.bytes.size() ||
            a.face_index != b.face_index || a.scale != b.scale) {
            return false;
        }
    }
    return true;
}

}  // namespace tarvok::gui
