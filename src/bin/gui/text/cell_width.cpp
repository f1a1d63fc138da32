#include "text/cell_width.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/size_text.hpp"
#include "shaping/code_points.hpp"
#include "text/char_set.hpp"
#include "text/entry_text.hpp"
#include "text/one_line.hpp"

namespace tarvok::gui {
namespace {

constexpr std::size_t NPOS = std::string_view::npos;
constexpr unsigned ELLIPSIS_CODE_POINT = 0x2026;
constexpr unsigned FIRST_PRINTABLE = 0x20;
constexpr unsigned LAST_PRINTABLE = 0x7E;

bool in(unsigned byte, unsigned lo, unsigned hi) {
    return byte >= lo && byte <= hi;
}

// Decodes one well-formed one- to three-byte sequence that is not a surrogate: every ImGui
// version decodes those alike. A control character counts as the picture it is drawn as.
// Returns its length, or 0.
std::size_t decode(std::string_view s, std::size_t i, unsigned& code_point) {
    const auto at = [&](std::size_t k) {
        return i + k < s.size() ? unsigned{static_cast<unsigned char>(s[i + k])} : 0u;
    };
    const unsigned b0 = at(0);
    if (in(b0, FIRST_PRINTABLE, LAST_PRINTABLE)) {
        code_point = b0;
        return 1;
    }
    if (const char32_t picture = control_picture(static_cast<unsigned char>(b0))) {
        code_point = picture;
        return 1;
    }
    const unsigned b1 = at(1);
    if (in(b0, 0xC2, 0xDF) && in(b1, 0x80, 0xBF)) {
        code_point = ((b0 & 0x1Fu) << 6) | (b1 & 0x3Fu);
        return 2;
    }
    const unsigned lo = b0 == 0xE0 ? 0xA0 : 0x80;
    const unsigned hi = b0 == 0xED ? 0x9F : 0xBF;
    if (in(b0, 0xE0, 0xEF) && in(b1, lo, hi) && in(at(2), 0x80, 0xBF)) {
        code_point = ((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (at(2) & 0x3Fu);
        return 3;
    }
    return 0;
}

constexpr double SUBPIXELS = 64.0;
constexpr std::uint32_t NOT_PRINTABLE = 0x80000000u;

// Generous for the rounding of a sum of a few dozen floats, plus ImGui's rounding up.
bool fits(double bound, float widest) {
    return bound * (1.0 + 1e-4) + 1.0 <= static_cast<double>(widest);
}

}  // namespace

// Bounds that show most names to be no wider than the widest so far without measuring them as
// ImGui would. First by length alone: every byte is at most one glyph, none wider than the
// font's widest. Then, for a name whose shown part is printable ASCII (a code point per byte),
// by adding each shown byte's advance rounded up to a 64th of a pixel, in integers; the bytes
// past the first DISPLAY_NAME_LIMIT are then never shown and never read.

CellWidth::WidestName::WidestName(const CellWidth& width)
    : width_(width),
      widest_glyph_(width.advances_.widest_glyph()),
      ellipsis_(width.advances_.advance(ELLIPSIS_CODE_POINT)) {
    up_.fill(NOT_PRINTABLE);
    for (unsigned c = FIRST_PRINTABLE; c <= LAST_PRINTABLE; ++c) {
        up_[c] =
            static_cast<std::uint32_t>(std::ceil(double{width.advances_.advance(c)} * SUBPIXELS));
    }
    for (const bool is_dir : {false, true}) {
        float prefix = 0.0f;
        width.add(entry_icon(is_dir), NPOS, prefix);
        width.add(" ", NPOS, prefix);
        prefix_[is_dir ? 1 : 0] = prefix;
    }
}

bool CellWidth::WidestName::at_most(const FileNode& entry, float widest) const {
    const std::string_view name = entry.name;
    // Shaped text can be wider than its code points' own glyphs: only its layout tells.
    if (width_.advances_.chain() != nullptr && !drawn_glyph_by_glyph(name)) return false;
    const std::size_t shown = std::min(name.size(), DISPLAY_NAME_LIMIT);
    const double rest = static_cast<double>(prefix_[entry.is_dir ? 1 : 0]) +
                        (name.size() > shown ? static_cast<double>(ellipsis_) : 0.0);
    const double by_length = rest + static_cast<double>(widest_glyph_) * static_cast<double>(shown);
    if (fits(by_length, widest)) return true;
    std::uint64_t sum = 0;
    std::uint32_t flags = 0;
    for (std::size_t i = 0; i < shown; ++i) {
        const std::uint32_t up = up_[static_cast<unsigned char>(name[i])];
        sum += up;
        flags |= up;
    }
    return (flags & NOT_PRINTABLE) == 0 &&
           fits(rest + static_cast<double>(sum) / SUBPIXELS, widest);
}

float CellWidth::WidestName::with(const FileNode& entry, float widest, LineShaper& shaper) const {
    if (at_most(entry, widest)) return widest;
    return std::max(widest, width_.name_cell(entry, shaper));
}

CellWidth::CellWidth(GlyphAdvances advances) : advances_(std::move(advances)) {}

std::size_t CellWidth::add(std::string_view text, std::size_t limit, float& width) const {
    std::size_t i = 0;
    for (std::size_t count = 0; count < limit && i < text.size(); ++count) {
        unsigned code_point = 0;
        const std::size_t length = decode(text, i, code_point);
        if (length == 0) return NPOS;
        width += advances_.advance(code_point);
        i += length;
    }
    return i;
}

std::optional<float> CellWidth::fast_name_cell(const FileNode& entry) const {
    float width = 0.0f;
    const std::string_view name = entry.name;
    const bool prefix_ok =
        add(entry_icon(entry.is_dir), NPOS, width) != NPOS && add(" ", NPOS, width) != NPOS;
    const std::size_t shown = prefix_ok ? add(name, DISPLAY_NAME_LIMIT, width) : NPOS;
    if (shown == NPOS) return std::nullopt;
    if (shown < name.size()) width += advances_.advance(ELLIPSIS_CODE_POINT);
    return GlyphAdvances::rounded(width);
}

float CellWidth::unshaped_name_cell(const FileNode& entry) const {
    if (const auto width = fast_name_cell(entry)) return *width;
    return advances_.text_width(name_cell_text(entry));
}

float CellWidth::name_cell(const FileNode& entry, LineShaper& shaper) const {
    const FontChain* chain = advances_.chain();
    if (chain == nullptr || drawn_glyph_by_glyph(entry.name)) return unshaped_name_cell(entry);
    const std::string shown = shown_name(entry.name, chain, shaper);
    const LineLayout layout = shaper.lay_out(decode_utf8(shown).text, *chain);
    const std::string prefix = name_cell_prefix(entry.is_dir);
    if (layout.plain) return advances_.text_width(prefix + shown);
    float width = 0.0f;
    add(prefix, NPOS, width);
    width += static_cast<float>(layout.advance) / 64.0f * advances_.points_per_pixel();
    return GlyphAdvances::rounded(width);
}

float CellWidth::name_cell(const FileNode& entry) const {
    if (advances_.chain() == nullptr || drawn_glyph_by_glyph(entry.name)) {
        return unshaped_name_cell(entry);
    }
    LineShaper shaper;
    return name_cell(entry, shaper);
}

float CellWidth::text(std::string_view text) const {
    if (text.empty()) return 0.0f;
    float width = 0.0f;
    if (add(text, NPOS, width) == NPOS) return advances_.text_width(one_line(std::string(text)));
    return GlyphAdvances::rounded(width);
}

bool CellWidth::digits_alike() const {
    for (unsigned digit = '1'; digit <= '9'; ++digit) {
        if (advances_.advance(digit) != advances_.advance('0')) return false;
    }
    return true;
}

float CellWidth::widest_size_cell(const ChildList& children) const {
    float widest = 0.0f;
    if (!digits_alike()) {
        for (const FileNode& child : children) {
            widest = std::max(widest, text(format_size(child.size)));
        }
        return widest;
    }
    // Texts of one unit and one length then differ in digits only and are equally wide, and the
    // largest size of a unit has its longest text: one text per unit is measured.
    std::array<std::optional<std::uint64_t>, SIZE_UNITS.size()> largest;
    for (const FileNode& child : children) {
        std::optional<std::uint64_t>& slot = largest[size_unit(child.size)];
        if (!slot || *slot < child.size) slot = child.size;
    }
    for (const auto& size : largest) {
        if (size) widest = std::max(widest, text(format_size(*size)));
    }
    return widest;
}

}  // namespace tarvok::gui
