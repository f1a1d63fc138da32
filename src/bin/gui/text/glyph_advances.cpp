#include "text/glyph_advances.hpp"

#include <toolkit_internals.hpp>

#include <algorithm>

#include "text/shaped_text.hpp"

namespace tarvok::gui {
namespace {

// ImGui::CalcTextSize rounds a width up to whole pixels by this nudge and a cut.
constexpr float ROUND_UP = 0.99999f;

}  // namespace

GlyphAdvances GlyphAdvances::current() {
    const ImFont* font = ImGui::GetFont();
    const ImVector<float>& index = font->IndexAdvanceX;
    GlyphAdvances advances(std::span<const float>(index.Data, static_cast<std::size_t>(index.Size)),
                           font->FallbackAdvanceX, ImGui::GetFontSize() / font->FontSize);
    if (const ShapedText* shaped = current_shaped_text()) {
        if (const StyleShaping* style = shaped->style(font)) advances.chain_ = style->chain;
    }
    return advances;
}

GlyphAdvances GlyphAdvances::owned() const {
    auto table = std::make_shared<const std::vector<float>>(index_.begin(), index_.end());
    GlyphAdvances copy(*table, fallback_, scale_);
    copy.table_ = std::move(table);
    copy.chain_ = chain_;
    return copy;
}

bool GlyphAdvances::shapes_alike(const FontChain* chain) const {
    if (chain_.get() == chain) return true;
    return chain_ && chain != nullptr && chain_->same_faces(*chain);
}

// As ImFont::CalcTextSizeA adds up one line after another, without wrapping or a width limit:
// each advance scaled, then added in order; a line feed starts a line, a carriage return
// counts for nothing.
float GlyphAdvances::text_width(std::string_view text) const {
    if (text.empty()) return 0.0f;
    float widest = 0.0f;
    float line = 0.0f;
    const char* const end = text.data() + text.size();
    for (const char* at = text.data(); at < end;) {
        unsigned int c = static_cast<unsigned char>(*at);
        if (c < 0x80) {
            ++at;
        } else {
            at += ImTextCharFromUtf8(&c, at, end);
        }
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0.0f;
            continue;
        }
        if (c == '\r') continue;
        line += advance(c);
    }
    return rounded(std::max(widest, line));
}

float GlyphAdvances::rounded(float width) {
    return IM_TRUNC(width + ROUND_UP);
}

float GlyphAdvances::widest_glyph() const {
    float widest = fallback_;
    for (const float advance : index_) widest = std::max(widest, advance);
    return widest * scale_;
}

}  // namespace tarvok::gui
