#include <fribidi.h>

#include <numeric>

#include "platform/text_direction.hpp"

namespace tarvok::gui {

ParagraphOrder order_paragraph(std::span<const char32_t> text) {
    ParagraphOrder order;
    const auto length = static_cast<FriBidiStrIndex>(text.size());
    if (length == 0) return order;
    const std::vector<FriBidiChar> chars(text.begin(), text.end());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiLevel> levels(text.size());
    std::vector<FriBidiStrIndex> map(text.size());
    std::iota(map.begin(), map.end(), 0);
    fribidi_get_bidi_types(chars.data(), length, types.data());
    fribidi_get_bracket_types(chars.data(), length, types.data(), brackets.data());
    // ON asks for the direction of the first strong character, left to right when there is none.
    FriBidiParType direction = FRIBIDI_PAR_ON;
    const bool resolved = fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length,
                                                              &direction, levels.data()) != 0 &&
                          // No flag: marks stay where the shaper expects them, before their base
                          // in a right-to-left run.
                          fribidi_reorder_line(0, types.data(), length, 0, direction, levels.data(),
                                               nullptr, map.data()) != 0;
    order.visual.resize(text.size());
    order.levels.assign(text.size(), 0);
    std::iota(order.visual.begin(), order.visual.end(), 0u);
    if (!resolved) return order;  // out of memory: shown in reading order
    order.right_to_left = FRIBIDI_IS_RTL(direction);
    for (std::size_t i = 0; i < text.size(); ++i) {
        order.levels[i] = static_cast<std::uint8_t>(levels[i]);
        order.visual[i] = static_cast<std::uint32_t>(map[i]);
    }
    return order;
}

}  // namespace tarvok::gui
