/*
 * Answers which installed font can draw a character by walking one sorted fontconfig list. The
 * first find builds the list and keeps it in Fonts, which owns it until the catalog is destroyed;
 * later calls only scan it.
 */
#include <fontconfig/fontconfig.h>

#include "platform/font_catalog.hpp"

namespace tarvok::gui {
namespace {

bool drawable(FcPattern* font) {
    // These defaults stand when the pattern lacks a property: without FC_OUTLINE a font is
    // refused, without FC_COLOR it counts as uncoloured.
    FcBool outline = FcFalse;
    FcBool color = FcFalse;
    FcPatternGetBool(font, FC_OUTLINE, 0, &outline);
    FcPatternGetBool(font, FC_COLOR, 0, &color);
    return outline == FcTrue && color == FcFalse;
}

}  // namespace

struct FontCatalog::Fonts {
    FcFontSet* sorted = nullptr;
    ~Fonts() {
        if (sorted) FcFontSetDestroy(sorted);
    }
};

FontCatalog::FontCatalog() = default;
FontCatalog::~FontCatalog() = default;

// Every installed font, in fontconfig's order of preference for sans-serif text. Asked once:
// a match per character costs milliseconds, a look-up in this list microseconds.
std::optional<InstalledFace> FontCatalog::find(char32_t c) {
    if (!fonts_) {
        // Set before anything can fail, so after a failed FcInit later calls find an empty catalog
        // and do not try again.
        fonts_ = std::make_unique<Fonts>();
        if (FcInit() != FcTrue) return std::nullopt;
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // Trimming is off: it would drop fonts that add no new characters, though one of them may
        // be the first drawable font for `c`.
        fonts_->sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
        FcPatternDestroy(pattern);
    }
    const FcFontSet* sorted = fonts_->sorted;
    for (int i = 0; sorted && i < sorted->nfont; ++i) {
        FcPattern* font = sorted->fonts[i];
        FcCharSet* has = nullptr;
        FcChar8* file = nullptr;
        if (!drawable(font) || FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch ||
            !FcCharSetHasChar(has, c) ||
            FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) {
            continue;
        }
        int index = 0;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        return InstalledFace{reinterpret_cast<const char*>(file), index};
    }
    return std::nullopt;
}

}  // namespace tarvok::gui
