#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/font_catalog.hpp"
#include "text/char_set.hpp"
#include "text/font_face.hpp"

namespace tarvok::gui {

// One installed font that draws some of the characters the embedded fonts lack.
struct FallbackFace {
    // Shared with whatever shapes with it, so that it outlives FallbackFonts if need be.
    std::shared_ptr<const std::vector<unsigned char>> data;
    int face_index = 0;
    float em_fraction = 0.0f;
    CharSet chars;  // what this face is used for
};

// Finds, through the system's font catalogue, installed fonts for characters that the embedded
// fonts cannot draw. Answers are remembered per character and font files are read once, so a
// rebuild after the first costs no file-system look-ups for characters seen before.
class FallbackFonts {
public:
    FallbackFonts();
    ~FallbackFonts();
    FallbackFonts(const FallbackFonts&) = delete;
    FallbackFonts& operator=(const FallbackFonts&) = delete;

    // Faces covering as many of `missing` as the machine's fonts can, in the system's order of
    // preference; characters no font draws are left out.
    std::vector<FallbackFace> resolve(const CharSet& missing);

private:
    struct Source {
        std::string file;
        int face_index = 0;
        float em_fraction = -1.0f;  // not read yet
    };
    int source_for(char32_t c);
    int source_index(Source source);
    std::shared_ptr<const std::vector<unsigned char>> bytes_of(const std::string& file);

    std::vector<Source> sources_;
    std::unordered_map<char32_t, int> source_of_;  // -1: no installed font draws it
    std::map<std::string, std::shared_ptr<const std::vector<unsigned char>>> files_;
    FontCatalog catalog_;
};

}  // namespace tarvok::gui
