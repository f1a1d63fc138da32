/*
 * Pairs font bytes with a face index and scale as face sources, then moves a list of them into a
 * chain for a test to shape with.
 */
#pragma once

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "shaping/font_chain.hpp"
#include "text/embedded_fonts.hpp"

// Fonts for the shaping tests: the program's embedded text font, and font files read whole.
namespace shaping_fonts {

inline tarvok::gui::FaceSource embedded_sans(std::int32_t scale) {
    const tarvok::gui::EmbeddedFont sans = tarvok::gui::sans_font();
    return {{sans.data, sans.size}, {}, 0, scale};
}

inline tarvok::gui::FaceSource from_file(const std::string& file, int face_index,
                                         std::int32_t scale) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened raises no error here: it reads as no bytes, and the source gets
    // size 0.
    auto bytes = std::make_shared<const std::vector<unsigned char>>(
        std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The first member only points into the vector, so the shared pointer travels beside it to
    // keep those bytes alive.
    return {{bytes->data(), bytes->size()}, bytes, face_index, scale};
}

inline std::unique_ptr<tarvok::gui::FontChain> chain_of(
    std::vector<tarvok::gui::FaceSource> faces) {
    return std::make_unique<tarvok::gui::FontChain>(std::move(faces));
}

}  // namespace shaping_fonts
