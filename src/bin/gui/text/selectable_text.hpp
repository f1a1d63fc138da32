#pragma once

#include <imgui.h>

#include <cstddef>
#include <string_view>

namespace tarvok::gui {

// A part of a text, as byte offsets [begin, end) on code point boundaries.
struct TextSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    [[nodiscard]] bool empty() const { return begin == end; }
    bool operator==(const TextSpan&) const = default;
};

// A wrapped path, as wrapped_text() lays it out with the current font, colour and wrap position,
// that the user can select as a label of a desktop program can: drag across it to select a
// part, double-click to select it all, click elsewhere to let go of it; the selection is drawn
// behind the glyphs in the theme's text-selection colour. Where the pointer falls is measured along
// each row's beginnings in the text's own order: in a component written right to left the
// selection's ends follow the characters' order, not their places on screen. The selection is kept
// under `id` in the current window for as long as the text stays the same. Returns the selection
// (empty when there is none).
TextSpan selectable_wrapped_text(const char* id, std::string_view text);

}  // namespace tarvok::gui
