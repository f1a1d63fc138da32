#include "shaping/text_runs.hpp"

#include <hb.h>

namespace tarvok::gui {
namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

bool is_emoji_modifier(char32_t c) {
    return c >= 0x1F3FB && c <= 0x1F3FF;
}

// Characters that only change the one before them, and so belong to its cluster.
bool continues(hb_unicode_funcs_t* unicode, char32_t c) {
    if (c == 0x200C || c == 0x200D || is_emoji_modifier(c)) return true;  // joiners, skin tones
    if ((c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF)) return true;  // selectors
    if (c >= 0xE0020 && c <= 0xE007F) return true;  // the tags of subdivision flags
    switch (hb_unicode_general_category(unicode, c)) {
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
            return true;
        default:
            return false;
    }
}

bool is_format(hb_unicode_funcs_t* unicode, char32_t c) {
    return hb_unicode_general_category(unicode, c) == HB_UNICODE_GENERAL_CATEGORY_FORMAT;
}

bool is_own_script(hb_script_t script) {
    return script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED &&
           script != HB_SCRIPT_UNKNOWN;
}

// The face each code point is drawn with; fills in what the shaper is given for it.
std::vector<std::uint16_t> choose_faces(std::span<const char32_t> text, const FontChain& chain,
                                        std::vector<char32_t>& shaped) {
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    const std::uint16_t replacement_face = chain.face_for(REPLACEMENT).value_or(0);
    std::vector<std::uint16_t> faces(text.size(), 0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        const bool follows = i > 0 && continues(unicode, c);
        if (follows && chain.glyph_of(faces[i - 1], c) != 0) {
            faces[i] = faces[i - 1];
        } else if (const auto face = chain.face_for(c)) {
            faces[i] = *face;
        } else if (follows || is_format(unicode, c)) {
            // Joiners, selectors and other invisible characters the shaper hides whatever the
            // face; a mark no face has shows as its base's face's missing glyph.
            faces[i] = i > 0 ? faces[i - 1] : replacement_face;
            if (is_emoji_modifier(c)) shaped[i] = ItemisedText::LEFT_OUT;
        } else {
            shaped[i] = REPLACEMENT;
            faces[i] = replacement_face;
        }
    }
    return faces;
}

// Each code point's script, those common to many scripts taking the one before them (or, at
// the start, the first one after them).
std::vector<hb_script_t> resolve_scripts(std::span<const char32_t> text) {
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    std::vector<hb_script_t> scripts(text.size(), HB_SCRIPT_INVALID);
    hb_script_t last = HB_SCRIPT_INVALID;
    std::size_t unresolved = 0;  // leading code points without a script of their own
    for (std::size_t i = 0; i < text.size(); ++i) {
        const hb_script_t own = hb_unicode_script(unicode, text[i]);
        if (is_own_script(own)) {
            if (last == HB_SCRIPT_INVALID) {
                for (std::size_t k = 0; k < unresolved; ++k) scripts[k] = own;
            }
            last = own;
        } else if (last == HB_SCRIPT_INVALID) {
            ++unresolved;
        }
        scripts[i] = last;
    }
    if (last == HB_SCRIPT_INVALID) scripts.assign(text.size(), HB_SCRIPT_COMMON);
    return scripts;
}

}  // namespace

ItemisedText itemise(std::span<const char32_t> text, std::span<const std::uint8_t> levels,
                     const FontChain& chain) {
    ItemisedText out;
    out.shaped.assign(text.begin(), text.end());
    if (text.empty()) return out;
    const std::vector<std::uint16_t> faces = choose_faces(text, chain, out.shaped);
    const std::vector<hb_script_t> scripts = resolve_scripts(text);
    std::uint32_t begin = 0;
    for (std::uint32_t i = 1; i <= text.size(); ++i) {
        if (i < text.size() && faces[i] == faces[begin] && scripts[i] == scripts[begin] &&
            levels[i] == levels[begin]) {
            continue;
        }
        out.runs.push_back(
            {begin, i, faces[begin], levels[begin], static_cast<std::uint32_t>(scripts[begin])});
        begin = i;
    }
    return out;
}

}  // namespace tarvok::gui
