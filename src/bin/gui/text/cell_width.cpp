#include "text/cell_width.hpp"

#include <toolkit_internals.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/size_text.hpp"
#include "text/entry_text.hpp"
#include "text/in_parallel.hpp"
#include "text/one_line.hpp"

namespace tarvok::gui {
namespace {

constexpr std::size_t NPOS = std::string_view::npos;
constexpr unsigned ELLIPSIS_CODE_POINT = 0x2026;
constexpr unsigned FIRST_PRINTABLE = 0x20;
constexpr unsigned LAST_PRINTABLE = 0x7E;
// ImGui::CalcTextSize rounds a width up to whole pixels by this nudge and a cut.
constexpr float ROUND_UP = 0.99999f;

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

float calc_text_width(const std::string& text) {
    return ImGui::CalcTextSize(text.c_str()).x;
}

}  // namespace

// Bounds that show most names to be no wider than the widest so far without measuring them as
// ImGui would. First by length alone: every byte is at most one glyph, none wider than the
// font's widest. Then, for a name whose shown part is printable ASCII (a code point per byte),
// by adding each shown byte's advance rounded up to a 64th of a pixel, in integers; the bytes
// past the first DISPLAY_NAME_LIMIT are then never shown and never read.
class CellWidth::Bound {
public:
    explicit Bound(const CellWidth& width)
        : widest_glyph_(width.widest_glyph()), ellipsis_(width.advance(ELLIPSIS_CODE_POINT)) {
        up_.fill(NOT_PRINTABLE);
        for (unsigned c = FIRST_PRINTABLE; c <= LAST_PRINTABLE; ++c) {
            up_[c] = static_cast<std::uint32_t>(std::ceil(double{width.advance(c)} * SUBPIXELS));
        }
        for (const bool is_dir : {false, true}) {
            float prefix = 0.0f;
            width.add(entry_icon(is_dir), NPOS, prefix);
            width.add(" ", NPOS, prefix);
            prefix_[is_dir ? 1 : 0] = prefix;
        }
    }

    // True when the cell of `entry` is certainly no wider than `widest`.
    [[nodiscard]] bool at_most(const FileNode& entry, float widest) const {
        const std::string_view name = entry.name;
        const std::size_t shown = std::min(name.size(), DISPLAY_NAME_LIMIT);
        const double rest = static_cast<double>(prefix_[entry.is_dir ? 1 : 0]) +
                            (name.size() > shown ? static_cast<double>(ellipsis_) : 0.0);
        const double by_length =
            rest + static_cast<double>(widest_glyph_) * static_cast<double>(shown);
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

private:
    static constexpr double SUBPIXELS = 64.0;
    static constexpr std::uint32_t NOT_PRINTABLE = 0x80000000u;

    // Generous for the rounding of a sum of a few dozen floats, plus ImGui's rounding up.
    static bool fits(double bound, float widest) {
        return bound * (1.0 + 1e-4) + 1.0 <= static_cast<double>(widest);
    }

    float widest_glyph_ = 0.0f;
    float ellipsis_ = 0.0f;
    std::array<std::uint32_t, 256> up_{};
    std::array<float, 2> prefix_{};
};

CellWidth::CellWidth()
    : font_(ImGui::GetFont()), scale_(ImGui::GetFontSize() / ImGui::GetFont()->FontSize) {}

float CellWidth::advance(unsigned code_point) const {
    const ImVector<float>& advances = font_->IndexAdvanceX;
    const float unscaled = static_cast<int>(code_point) < advances.Size ? advances[code_point]
                                                                        : font_->FallbackAdvanceX;
    return unscaled * scale_;
}

std::size_t CellWidth::add(std::string_view text, std::size_t limit, float& width) const {
    std::size_t i = 0;
    for (std::size_t count = 0; count < limit && i < text.size(); ++count) {
        unsigned code_point = 0;
        const std::size_t length = decode(text, i, code_point);
        if (length == 0) return NPOS;
        width += advance(code_point);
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
    if (shown < name.size()) width += advance(ELLIPSIS_CODE_POINT);
    return IM_FLOOR(width + ROUND_UP);
}

float CellWidth::name_cell(const FileNode& entry) const {
    if (const auto width = fast_name_cell(entry)) return *width;
    return calc_text_width(name_cell_text(entry));
}

float CellWidth::text(std::string_view text) const {
    if (text.empty()) return 0.0f;
    float width = 0.0f;
    if (add(text, NPOS, width) == NPOS) return calc_text_width(one_line(std::string(text)));
    return IM_FLOOR(width + ROUND_UP);
}

float CellWidth::widest_name_cell(const ChildList& children) const {
    const Bound bound(*this);
    const std::size_t count = children.size();
    const std::size_t parts = parts_for(count);
    // Each part is measured on a thread of its own, without ImGui, which belongs to this
    // thread; names only ImGui can measure are left to it afterwards.
    struct Part {
        float widest = 0.0f;
        std::vector<std::size_t> for_imgui;
    };
    std::vector<Part> results(parts);
    in_parallel(parts, [&](std::size_t p) {
        Part& part = results[p];
        const std::size_t end = count * (p + 1) / parts;
        for (std::size_t i = count * p / parts; i < end; ++i) {
            if (i + PREFETCH_DISTANCE < end) {
                __builtin_prefetch(children[i + PREFETCH_DISTANCE].name.data());
            }
            const FileNode& child = children[i];
            if (bound.at_most(child, part.widest)) continue;
            if (const auto width = fast_name_cell(child)) {
                part.widest = std::max(part.widest, *width);
            } else {
                part.for_imgui.push_back(i);
            }
        }
    });
    float widest = 0.0f;
    for (const Part& part : results) {
        widest = std::max(widest, part.widest);
        for (const std::size_t i : part.for_imgui) {
            widest = std::max(widest, calc_text_width(name_cell_text(children[i])));
        }
    }
    return widest;
}

float CellWidth::widest_glyph() const {
    float widest = font_->FallbackAdvanceX;
    for (const float advance : font_->IndexAdvanceX) widest = std::max(widest, advance);
    return widest * scale_;
}

bool CellWidth::digits_alike() const {
    for (unsigned digit = '1'; digit <= '9'; ++digit) {
        if (advance(digit) != advance('0')) return false;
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
