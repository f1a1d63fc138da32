#pragma once

#include <imgui.h>

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "shaping/font_chain.hpp"

namespace tarvok::gui {

// The advances of one font at one size, added up exactly as ImGui::CalcTextSize adds them: what
// every text width is measured with. current() is a view of the live font, for the frame's
// thread until the atlas is next rebuilt; owned() copies the table, and that copy (and every
// copy of it, which shares the table) can be read on any thread at any time. Text that is drawn
// shaped is measured with the style's font chain, which it also holds (shared, immutable).
class GlyphAdvances {
public:
    // The current ImGui font at the current font size. Frame's thread only.
    static GlyphAdvances current();

    // The same advances in a table of their own.
    [[nodiscard]] GlyphAdvances owned() const;

    // Advance of `code_point` in points: the fallback glyph's for one the font lacks.
    [[nodiscard]] float advance(unsigned code_point) const {
        const float unscaled = code_point < index_.size() ? index_[code_point] : fallback_;
        return unscaled * scale_;
    }

    // ImGui::CalcTextSize(text).x, bit for bit, for text without a NUL byte.
    [[nodiscard]] float text_width(std::string_view text) const;

    // A sum of advances rounded up to whole pixels, as ImGui::CalcTextSize rounds it.
    static float rounded(float width);

    // Advance of the widest glyph, the fallback glyph included.
    [[nodiscard]] float widest_glyph() const;

    // The fonts the style shapes with, sized as drawn; null where nothing is drawn shaped.
    [[nodiscard]] const FontChain* chain() const { return chain_.get(); }
    // Points per pixel of a layout made with chain(): its advances (in 1/64 pixel) times this
    // over 64 are points.
    [[nodiscard]] float points_per_pixel() const { return scale_; }
    // Whether these advances shape with the same faces at the same sizes as `chain`.
    [[nodiscard]] bool shapes_alike(const FontChain* chain) const;
    // The chain itself, to keep.
    [[nodiscard]] const std::shared_ptr<const FontChain>& shared_chain() const { return chain_; }

private:
    GlyphAdvances(std::span<const float> index, float fallback, float scale)
        : index_(index), fallback_(fallback), scale_(scale) {}

    std::span<const float> index_;
    float fallback_ = 0.0f;
    float scale_ = 1.0f;
    std::shared_ptr<const std::vector<float>> table_;  // what index_ views, when owned
    std::shared_ptr<const FontChain> chain_;
};

}  // namespace tarvok::gui
