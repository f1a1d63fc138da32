#include "text/fallback_fonts.hpp"

#include <fontconfig/fontconfig.h>

#include <fstream>
#include <iterator>

namespace tarvok::gui {
namespace {

// Whether the atlas builder can draw the font's glyphs at any size in one colour. Bitmap-only
// fonts (colour emoji among them) have glyphs at fixed sizes only, and colour fonts draw their
// glyphs as layers the atlas does not keep: a font of neither kind stands in for them.
bool drawable(FcPattern* font) {
    FcBool outline = FcFalse;
    FcBool color = FcFalse;
    FcPatternGetBool(font, FC_OUTLINE, 0, &outline);
    FcPatternGetBool(font, FC_COLOR, 0, &color);
    return outline == FcTrue && color == FcFalse;
}

}  // namespace

FallbackFonts::FallbackFonts() = default;

FallbackFonts::~FallbackFonts() {
    if (candidates_) FcFontSetDestroy(candidates_);
}

// Every installed font, in fontconfig's order of preference for sans-serif text. Asked once:
// a match per character costs milliseconds, a look-up in this list microseconds.
void FallbackFonts::load_candidates() {
    candidates_loaded_ = true;
    if (FcInit() != FcTrue) return;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    candidates_ = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
}

int FallbackFonts::source_for(char32_t c) {
    if (const auto it = source_of_.find(c); it != source_of_.end()) return it->second;
    if (!candidates_loaded_) load_candidates();
    int found = -1;
    for (int i = 0; candidates_ && i < candidates_->nfont && found < 0; ++i) {
        FcPattern* font = candidates_->fonts[i];
        FcCharSet* has = nullptr;
        FcChar8* file = nullptr;
        if (!drawable(font) || FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch ||
            !FcCharSetHasChar(has, c) ||
            FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) {
            continue;
        }
        int index = 0;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        found = source_index({reinterpret_cast<const char*>(file), index});
    }
    source_of_.emplace(c, found);
    return found;
}

int FallbackFonts::source_index(Source source) {
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        if (sources_[i].file == source.file && sources_[i].face_index == source.face_index) {
            return static_cast<int>(i);
        }
    }
    sources_.push_back(std::move(source));
    return static_cast<int>(sources_.size() - 1);
}

const std::vector<unsigned char>* FallbackFonts::bytes_of(const std::string& file) {
    auto& slot = files_[file];
    if (!slot) {
        std::ifstream in(file, std::ios::binary);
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
        if (faces.size() <= static_cast<std::size_t>(source)) faces.resize(sources_.size());
        faces[static_cast<std::size_t>(source)].chars.add(c);
    });
    std::vector<FallbackFace> used;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if (faces[i].chars.count() == 0) continue;
        faces[i].data = bytes_of(sources_[i].file);
        faces[i].face_index = sources_[i].face_index;
        if (faces[i].data && sources_[i].em_fraction < 0.0f) {
            sources_[i].em_fraction =
                em_fraction(faces[i].data->data(), faces[i].data->size(), faces[i].face_index);
        }
        faces[i].em_fraction = sources_[i].em_fraction;
        if (faces[i].data) used.push_back(std::move(faces[i]));
    }
    return used;
}

}  // namespace tarvok::gui
