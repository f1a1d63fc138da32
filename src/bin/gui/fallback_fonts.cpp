/*
 * Finds system fonts for characters the caller lacks. For each one, resolve() asks source_for(),
 * which has fontconfig choose a font and returns its index in `sources_`; the characters are then
 * grouped by that index and bytes_of() loads the files. Answers and file contents are kept between
 * calls, failures included. font_coverage() stands apart: it reads with FreeType which characters
 * a font in memory has.
 */
#include "fallback_fonts.hpp"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <fstream>
#include <iterator>

namespace tarvok::gui {

CharSet font_coverage(const unsigned char* data, std::size_t size) {
    CharSet covered;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return covered;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, data, static_cast<FT_Long>(size), 0, &face) == 0) {
        FT_UInt glyph = 0;
        // FreeType walks the character map in ascending order and sets `glyph` to 0 at its end, so
        // the first code point above 0xFFFF can end the loop.
        for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0;
             c = FT_Get_Next_Char(face, c, &glyph)) {
            if (c > 0xFFFF) break;
            covered.add(static_cast<char32_t>(c));
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return covered;
}

FallbackFonts::FallbackFonts() : fontconfig_ready_(FcInit() == FcTrue) {}

FallbackFonts::~FallbackFonts() = default;

int FallbackFonts::source_for(char32_t c) {
    if (const auto it = source_of_.find(c); it != source_of_.end()) return it->second;
    int found = -1;
    if (fontconfig_ready_) {
        FcPattern* pattern = FcPatternCreate();
        FcCharSet* wanted = FcCharSetCreate();
        FcCharSetAddChar(wanted, c);
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        // Fontconfig needs both substitutions done before matching: they fill in the configured
        // rules and defaults.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcChar8* file = nullptr;
        FcCharSet* has = nullptr;
        int index = 0;
        // A match is only the closest font, not necessarily one that has the character.
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch &&
            FcCharSetHasChar(has, c)) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            // Copied because `file` points into `match`, which is destroyed below; `has` belongs
            // to it too.
            const std::string path(reinterpret_cast<const char*>(file));
            // Characters found in the same face of the same file share one entry, so that face is
            // returned once.
            for (std::size_t i = 0; i < sources_.size() && found < 0; ++i) {
                if (sources_[i].file == path && sources_[i].face_index == index) {
                    found = static_cast<int>(i);
                }
            }
            if (found < 0) {
                sources_.push_back({path, index});
                found = static_cast<int>(sources_.size() - 1);
            }
        }
        if (match) FcPatternDestroy(match);
        FcCharSetDestroy(wanted);
        FcPatternDestroy(pattern);
    }
    // A miss is stored as -1 as well, so the costly match runs once per character.
    source_of_.emplace(c, found);
    return found;
}

const std::vector<unsigned char>* FallbackFonts::bytes_of(const std::string& file) {
    auto& slot = files_[file];
    if (!slot) {
        std::ifstream in(file, std::ios::binary);
        // An unreadable file leaves an empty vector, which later calls report as null without
        // reading again. The vector sits behind a pointer, so its address holds when `files_`
        // grows.
        slot = std::make_unique<std::vector<unsigned char>>(std::istreambuf_iterator<char>(in),
                                                            std::istreambuf_iterator<char>());
    }
    return slot->empty() ? nullptr : slot.get();
}

std::vector<FallbackFace> FallbackFonts::resolve(const CharSet& missing) {
    std::vector<FallbackFace> faces(sources_.size());
    missing.for_each([&](char32_t c) {
        const int source = source_for(c);
        if (source < 0) return;
        // source_for() may have just added a source: with two known, a new one gets index 2 and
        // `faces` grows to three.
        if (faces.size() <= static_cast<std::size_t>(source)) faces.resize(sources_.size());
        faces[static_cast<std::size_t>(source)].chars.add(c);
    });
    std::vector<FallbackFace> used;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if (faces[i].chars.count() == 0) continue;
        faces[i].data = bytes_of(sources_[i].file);
        faces[i].face_index = sources_[i].face_index;
        // Characters whose font file could not be read are dropped here, along with their face.
        if (faces[i].data) used.push_back(std::move(faces[i]));
    }
    return used;
}

}  // namespace tarvok::gui
