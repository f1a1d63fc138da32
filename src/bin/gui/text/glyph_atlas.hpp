#pragma once

#include <imgui.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "text/char_set.hpp"
#include "text/fallback_fonts.hpp"
#include "text/shaped_text.hpp"
#include "text/shaping_fonts.hpp"

namespace tarvok::gui {

// Keeps ImGui's font atlas holding a glyph for every character of the text the window shows.
// Text is noted while the program runs; the atlas is rebuilt between frames, only when a noted
// character is not in it yet, with installed fonts found through fontconfig standing in for
// scripts the embedded fonts lack. Each build also bakes the glyphs that shaping can make of
// those characters, and serves the lines shaped with them to the frames drawn with it
// (current_shaped_text).
class GlyphAtlas {
public:
    GlyphAtlas();

    // Notes text that is or will be on screen. Printable ASCII, which nearly every name is
    // made of, is always held: such text costs a look at each byte.
    void note(std::string_view text);
    // Notes characters gathered elsewhere: those of a directory's names, say.
    void note(const CharSet& characters);
    [[nodiscard]] bool needs_rebuild() const { return pending_; }

    // Rebuilds io.Fonts for the noted characters at the given pixel scale. The caller uploads
    // the new texture. Never call it between NewFrame and Render.
    void rebuild(ImGuiIO& io, float scale);

    [[nodiscard]] std::uint64_t rebuild_count() const { return rebuilds_; }
    // Pixels per point of the last build; 0 before the first.
    [[nodiscard]] float built_scale() const { return built_scale_; }
    [[nodiscard]] const CharSet& wanted() const { return wanted_; }
    [[nodiscard]] const ShapingFonts& shaping() const { return shaping_; }

private:
    CharSet wanted_;
    CharSet sans_coverage_;
    float sans_em_fraction_ = 0.0f;
    FallbackFonts fallbacks_;
    std::vector<ImWchar> ranges_;  // must outlive the atlas build
    ShapingFonts shaping_;
    ShapedText shaped_{shaping_};
    bool pending_ = true;
    std::uint64_t rebuilds_ = 0;
    float built_scale_ = 0.0f;
};

}  // namespace tarvok::gui
