#include "text/shaping_fonts.hpp"

#include <hb-ot.h>
#include <hb.h>

#include <cmath>
#include <cstring>
#include <utility>

namespace tarvok::gui {
namespace {

// The styles names are drawn in: the tree view and details, the treemap's labels, paths.
constexpr std::array<FontRole, 3> NAME_ROLES = {FontRole::Body, FontRole::Small,
                                                FontRole::Monospace};

// Code points that no decoded text holds, so that a glyph baked under one never stands for a
// character.
constexpr ImWchar FIRST_SLOT = 0xD800;
constexpr ImWchar LAST_SLOT = 0xDFFF;

// Characters of the private use area may be drawn by the icon font, which no chain holds.
bool drawn_by_chain(char32_t c) {
    return c < 0xE000 || c > 0xF8FF;
}

// Every glyph a face's substitutions can make of a set of its glyphs. The styles share faces
// (the text font is in every one) and mostly the characters they are asked for, so an answer is
// kept for the next style that asks the same.
class Closures {
public:
    Closures() = default;
    Closures(const Closures&) = delete;
    Closures& operator=(const Closures&) = delete;
    ~Closures() {
        for (const Known& k : known_) {
            hb_set_destroy(k.asked);
            hb_set_destroy(k.closed);
        }
    }

    // Adds to `glyphs` what the substitutions of `font`'s face make of them.
    void close(hb_font_t* font, hb_set_t* glyphs) {
        hb_face_t* face = hb_font_get_face(font);
        // Each chain has faces of its own: the same face is the same bytes and index.
        hb_blob_t* blob = hb_face_reference_blob(face);
        const Source source{hb_blob_get_data(blob, nullptr), hb_face_get_index(face)};
        hb_blob_destroy(blob);
        for (const Known& k : known_) {
            if (k.source == source && hb_set_is_equal(k.asked, glyphs)) {
                hb_set_union(glyphs, k.closed);
                return;
            }
        }
        Known k{source, hb_set_copy(glyphs), nullptr};
        hb_set_t* lookups = hb_set_create();
        hb_ot_layout_collect_lookups(face, HB_OT_TAG_GSUB, nullptr, nullptr, nullptr, lookups);
        hb_ot_layout_lookups_substitute_closure(face, lookups, glyphs);
        hb_set_destroy(lookups);
        k.closed = hb_set_copy(glyphs);
        known_.push_back(k);
    }

private:
    using Source = std::pair<const char*, unsigned>;
    struct Known {
        Source source;
        hb_set_t* asked;
        hb_set_t* closed;
    };
    std::vector<Known> known_;
};

}  // namespace

void ShapingFonts::prepare(ImFontAtlas& atlas, float scale, const FontPlan& plan,
                           const CharSet& wanted) {
    styles_.clear();
    pending_.clear();
    Closures closures;
    for (const FontRole role : NAME_ROLES) {
        const auto index = static_cast<int>(role);
        if (index >= atlas.Fonts.Size) continue;
        ImFont* font = atlas.Fonts[index];
        const std::vector<RoleFace> faces = role_faces(role, scale, plan);
        std::vector<std::unique_ptr<FaceRaster>> rasters;
        std::vector<FaceSource> sources;
        for (const RoleFace& face : faces) {
            // The builder sizes each font by its pixel height in whole pixels.
            const int height = static_cast<int>(face.size_px);
            rasters.push_back(std::make_unique<FaceRaster>(face.bytes, face.face_index, height));
            sources.push_back({face.bytes, face.keep, face.face_index, rasters.back()->em_scale()});
        }
        Style style{font, {std::make_shared<const FontChain>(std::move(sources)), {}}};
        const FontChain& chain = *style.shaping.chain;
        std::vector<hb_set_t*> glyphs(chain.size());
        for (hb_set_t*& set : glyphs) {
            set = hb_set_create();
            hb_set_add(set, 0);  // the missing glyph, for a mark no face draws
        }
        wanted.for_each([&](char32_t c) {
            if (!drawn_by_chain(c)) return;
            const auto face = chain.face_for(c);
            if (!face) return;
            const std::uint32_t glyph = chain.glyph_of(*face, c);
            style.shaping.drawn_as.emplace(StyleShaping::key(*face, glyph),
                                           static_cast<ImWchar>(c));
            hb_set_add(glyphs[*face], glyph);
        });
        // The glyph's top sits as far below the line's top as the builder puts a character's.
        const int ascent = rasters.empty() ? 0 : rasters.front()->ascender();
        ImWchar next = FIRST_SLOT;
        for (std::size_t f = 0; f < chain.size(); ++f) {
            closures.close(chain.font(f), glyphs[f]);
            for (hb_codepoint_t glyph = HB_SET_VALUE_INVALID; hb_set_next(glyphs[f], &glyph);) {
                const auto key = StyleShaping::key(static_cast<std::uint16_t>(f), glyph);
                if (style.shaping.drawn_as.contains(key)) continue;
                std::optional<GlyphBitmap> bitmap = rasters[f]->render(glyph);
                if (!bitmap) continue;
                if (bitmap->width == 0 || bitmap->height == 0) {
                    style.shaping.drawn_as.emplace(key, StyleShaping::NO_INK);
                    continue;
                }
                if (next > LAST_SLOT) continue;  // drawn as plain text instead
                const int rect =
                    atlas.AddCustomRectFontGlyph(font, next, bitmap->width, bitmap->height, 0.0f,
                                                 ImVec2(static_cast<float>(bitmap->left),
                                                        static_cast<float>(ascent - bitmap->top)));
                style.shaping.drawn_as.emplace(key, next++);
                pending_.push_back({rect, std::move(*bitmap)});
            }
            hb_set_destroy(glyphs[f]);
        }
        styles_.push_back(std::move(style));
    }
}

void ShapingFonts::fill(ImFontAtlas& atlas) {
    unsigned char* pixels = atlas.TexPixelsAlpha8;
    if (pixels == nullptr) return;
    for (const Pending& p : pending_) {
        const ImFontAtlasCustomRect* rect = atlas.GetCustomRectByIndex(p.rect);
        if (!rect->IsPacked()) continue;
        for (int row = 0; row < p.bitmap.height; ++row) {
            std::memcpy(pixels + (rect->Y + row) * atlas.TexWidth + rect->X,
                        p.bitmap.coverage.data() + row * p.bitmap.width,
                        static_cast<std::size_t>(p.bitmap.width));
        }
    }
    pending_.clear();
}

const StyleShaping* ShapingFonts::style(const ImFont* font) const {
    for (const Style& s : styles_) {
        if (s.font == font) return &s.shaping;
    }
    return nullptr;
}

}  // namespace tarvok::gui
