/*
 * Sends each line one of two ways: as a shaped layout when shaped_line finds one, otherwise
 * through the toolkit's own text calls. Drawing and measuring both ask shaped_line, so the same
 * font, text and kind are measured the way they are drawn. Layouts hold positions in 1/64 pixel at
 * the font's FontSize, and are scaled here to the requested size. add_name_cell joins both ways:
 * the toolkit draws the prefix, and the shaped name starts where it ends.
 */
#include "text/line_text.hpp"

#include <toolkit_internals.hpp>

#include <cmath>

#include "text/char_set.hpp"
#include "text/entry_text.hpp"
#include "text/glyph_advances.hpp"
#include "text/one_line.hpp"

namespace tarvok::gui {
namespace {

// A glyph's rectangle and its place in the atlas, cut to `clip` as the toolkit cuts glyphs.
bool clipped(ImVec2& a, ImVec2& b, ImVec2& uv_a, ImVec2& uv_b, const ImVec4& clip) {
    // A glyph that only touches the clip edge counts as outside. Past this test, a side that needs
    // cutting has a positive span, so the divisions below never divide by zero.
    if (b.x <= clip.x || a.x >= clip.z || b.y <= clip.y || a.y >= clip.w) return false;
    const auto cut = [](float& lo, float& hi, float& uv_lo, float& uv_hi, float min, float max) {
        // The uncut values are kept because a glyph may be cut on both sides. For x from 10 to 20
        // with u from 0.2 to 0.4, a clip starting at 15 moves u to 0.3.
        const float from = lo;
        const float span = hi - lo;
        const float uv_from = uv_lo;
        const float uv_span = uv_hi - uv_lo;
        if (lo < min) {
            uv_lo = uv_from + uv_span * (min - from) / span;
            lo = min;
        }
        if (hi > max) {
            uv_hi = uv_from + uv_span * (max - from) / span;
            hi = max;
        }
    };
    cut(a.x, b.x, uv_a.x, uv_b.x, clip.x, clip.z);
    cut(a.y, b.y, uv_a.y, uv_b.y, clip.y, clip.w);
    return true;
}

// Each glyph at the place the shaper gave it, rounded to whole pixels of the atlas, as the
// toolkit puts glyphs.
void draw_shaped(ImDrawList& list, const ImFont& font, float size, ImVec2 pos, ImU32 color,
                 const ShapedLine& line, const ImVec4* clip) {
    if ((color & IM_COL32_A_MASK) == 0) return;
    const float scale = size / font.FontSize;
    const float x = IM_TRUNC(pos.x);
    const float y = IM_TRUNC(pos.y);
    // Quads added directly need the font's texture bound. The loop leaves glyphs out with
    // continue, never return, so the pop below always runs.
    list.PushTextureID(font.ContainerAtlas->TexID);
    for (const PlacedGlyph& g : line.layout.glyphs) {
        // The shaper's face and glyph index are translated to the character under which the atlas
        // holds that glyph; those with no entry or no ink are passed over.
        const ImWchar* drawn_as = line.style->find(g.face, g.glyph);
        if (drawn_as == nullptr || *drawn_as == StyleShaping::NO_INK) continue;
        const ImFontGlyph* glyph = font.FindGlyphNoFallback(*drawn_as);
        if (glyph == nullptr || !glyph->Visible) continue;
        // Rounding comes before scaling: 100/64 is 1.56, so 2 atlas pixels, which at scale 0.5 is
        // 1 point.
        const float gx = x + std::round(static_cast<float>(g.x) / 64.0f) * scale;
        // Subtracted because the shaper's y grows upwards and the screen's grows downwards.
        const float gy = y - std::round(static_cast<float>(g.y) / 64.0f) * scale;
        ImVec2 a(gx + glyph->X0 * scale, gy + glyph->Y0 * scale);
        ImVec2 b(gx + glyph->X1 * scale, gy + glyph->Y1 * scale);
        ImVec2 uv_a(glyph->U0, glyph->V0);
        ImVec2 uv_b(glyph->U1, glyph->V1);
        if (clip != nullptr && !clipped(a, b, uv_a, uv_b, *clip)) continue;
        // Reserved only once the glyph is known to be drawn, since reserved space must be filled:
        // 6 indices and 4 vertices for one quad.
        list.PrimReserve(6, 4);
        list.PrimRectUV(a, b, uv_a, uv_b, color);
    }
    list.PopTextureID();
}

// Whether `text` holds a label icon (U+E000..U+EFFF, led by the byte EE): the toolkit draws such
// text, its icons with the icon font.
bool holds_icon(std::string_view text) {
    return text.find('\xEE') != std::string_view::npos;
}

}  // namespace

const ShapedLine* shaped_line(const ImFont* font, std::string_view text, TextKind kind) {
    // The tests on the text alone come first, so ordinary names never reach the lookup. Null tells
    // callers to use the toolkit.
    if (text.empty() || drawn_glyph_by_glyph(text) || holds_icon(text)) return nullptr;
    ShapedText* shaped = current_shaped_text();
    if (shaped == nullptr) return nullptr;
    const ShapedLine* line = shaped->line(font, text, kind);
    return line != nullptr && !line->plain ? line : nullptr;
}

void add_line(ImDrawList& list, const ImFont* font, float size, ImVec2 pos, ImU32 color,
              std::string_view text, const ImVec4* clip, TextKind kind) {
    if (const ShapedLine* line = shaped_line(font, text, kind)) {
        draw_shaped(list, *font, size, pos, color, *line, clip);
        return;
    }
    list.AddText(font, size, pos, color, text.data(), text.data() + text.size(), 0.0f, clip);
}

float line_advance(const ImFont* font, float size, std::string_view text, TextKind kind) {
    if (const ShapedLine* line = shaped_line(font, text, kind)) {
        // An advance of 640 is 10 pixels; drawn at size 10 from a font of FontSize 20, it is 5
        // points.
        return static_cast<float>(line->layout.advance) / 64.0f * size / font->FontSize;
    }
    return font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
}

float line_width(const ImFont* font, float size, std::string_view text, TextKind kind) {
    return GlyphAdvances::rounded(line_advance(font, size, text, kind));
}

float line_width(std::string_view text, TextKind kind) {
    return line_width(ImGui::GetFont(), ImGui::GetFontSize(), text, kind);
}

void add_name_cell(ImDrawList& list, ImVec2 pos, ImU32 color, const FileNode& entry) {
    ShapedText* shaped = drawn_glyph_by_glyph(entry.name) ? nullptr : current_shaped_text();
    ImFont* font = ImGui::GetFont();
    const float size = ImGui::GetFontSize();
    const StyleShaping* style = shaped != nullptr ? shaped->style(font) : nullptr;
    // Covers both a name that needs no shaping and a font that has no shaping style: icon and name
    // go out as one string.
    if (style == nullptr) {
        const std::string text = name_cell_text(entry);
        list.AddText(font, size, pos, color, text.data(), text.data() + text.size());
        return;
    }
    // Kept apart from the name because shaped_line refuses text that holds an icon.
    const std::string prefix = name_cell_prefix(entry.is_dir);
    // A long name is cut between the clusters of its whole line, laid out once and kept.
    std::string shown;
    if (count_code_points(entry.name) > DISPLAY_NAME_LIMIT) {
        const ShapedLine* whole =
            shaped->line(font, one_line(std::string(entry.name)), TextKind::Paragraph);
        shown = shown_name(entry.name, whole->layout);
    } else {
        shown = one_line(std::string(entry.name));
    }
    // Looked up again for the text as shown, since a shortened name has a layout of its own.
    const ShapedLine* line = shaped_line(font, shown);
    if (line == nullptr) {  // drawn glyph by glyph, the prefix with it, as ever
        const std::string text = prefix + shown;
        list.AddText(font, size, pos, color, text.data(), text.data() + text.size());
        return;
    }
    list.AddText(font, size, pos, color, prefix.data(), prefix.data() + prefix.size());
    // Where the toolkit would go on after the prefix.
    const float after =
        font->CalcTextSizeA(size, FLT_MAX, 0.0f, prefix.data(), prefix.data() + prefix.size()).x;
    // draw_shaped drops the fraction of the start: 10.4 plus a prefix of 20.3 starts the name at
    // 30.
    draw_shaped(list, *font, size, ImVec2(pos.x + after, pos.y), color, *line, nullptr);
}

bool shaped_line_item(std::string_view text, TextKind kind) {
    ImFont* font = ImGui::GetFont();
    const ShapedLine* line = shaped_line(font, text, kind);
    if (line == nullptr) return false;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // True although nothing is drawn: the line was handled, and the caller must not pass it to the
    // toolkit as well.
    if (window->SkipItems) return true;
    const float size = ImGui::GetFontSize();
    // Read before ItemSize, which moves the cursor on to the next item.
    const ImVec2 pos(window->DC.CursorPos.x,
                     window->DC.CursorPos.y + window->DC.CurrLineTextBaseOffset);
    const ImVec2 extent(GlyphAdvances::rounded(static_cast<float>(line->layout.advance) / 64.0f *
                                               size / font->FontSize),
                        size);
    const ImRect bb(pos, ImVec2(pos.x + extent.x, pos.y + extent.y));
    // Space is taken even for a line scrolled out of view, so the layout stays the same; ItemAdd
    // then tells whether to draw it.
    ImGui::ItemSize(extent, 0.0f);
    if (!ImGui::ItemAdd(bb, 0)) return true;
    draw_shaped(*window->DrawList, *font, size, pos, ImGui::GetColorU32(ImGuiCol_Text), *line,
                nullptr);
    return true;
}

}  // namespace tarvok::gui
