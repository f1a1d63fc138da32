#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "text/char_set.hpp"

struct _FcFontSet;
using FcFontSet = _FcFontSet;

namespace tarvok::gui {

// The characters a font file can draw, read with FreeType from bytes in memory.
CharSet font_coverage(const unsigned char* data, std::size_t size);

// The em square's share of the font's line height (ascender minus descender). ImGui sizes a
// font by its line height, so fonts with tall lines (Thai, Devanagari) come out with small
// letters beside the text font unless their size is corrected by this ratio; 0 if unreadable.
float em_fraction(const unsigned char* data, std::size_t size, int face_index);

// One installed font that draws some of the characters the embedded fonts lack.
struct FallbackFace {
    const std::vector<unsigned char>* data = nullptr;  // owned by FallbackFonts
    int face_index = 0;
    float em_fraction = 0.0f;
    CharSet chars;  // what this face is used for
};

// Finds, through fontconfig, installed fonts for characters that the embedded fonts cannot
// draw. Answers are remembered per character and font files are read once, so a rebuild after
// the first costs no file-system look-ups for characters seen before.
class FallbackFonts {
public:
    FallbackFonts();
    ~FallbackFonts();
    FallbackFonts(const FallbackFonts&) = delete;
    FallbackFonts& operator=(const FallbackFonts&) = delete;

    // Faces covering as many of `missing` as the machine's fonts can, in fontconfig's order of
    // preference; characters no font draws are left out.
    std::vector<FallbackFace> resolve(const CharSet& missing);

private:
    struct Source {
        std::string file;
        int face_index = 0;
        float em_fraction = -1.0f;  // not read yet
    };
    void load_candidates();
    int source_for(char32_t c);
    int source_index(Source source);
    const std::vector<unsigned char>* bytes_of(const std::string& file);

    std::vector<Source> sources_;
    std::unordered_map<char32_t, int> source_of_;  // -1: no installed font draws it
    std::map<std::string, std::unique_ptr<std::vector<unsigned char>>> files_;
    FcFontSet* candidates_ = nullptr;
    bool candidates_loaded_ = false;
};

}  // namespace tarvok::gui
