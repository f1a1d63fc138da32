#include <windows.h>
// After windows.h, which it needs.
#include <usp10.h>

#include <numeric>
#include <vector>

#include "platform/text_direction.hpp"

namespace tarvok::gui {
namespace {

// The text as UTF-16, with the code point each unit belongs to.
struct Wide {
    std::vector<wchar_t> units;
    std::vector<std::uint32_t> code_point_of;
};

Wide to_wide(std::span<const char32_t> text) {
    Wide wide;
    wide.units.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        const auto index = static_cast<std::uint32_t>(i);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            wide.units.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
            wide.units.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            wide.code_point_of.insert(wide.code_point_of.end(), 2, index);
        } else {
            wide.units.push_back(static_cast<wchar_t>(c > 0x10FFFF ? 0xFFFD : c));
            wide.code_point_of.push_back(index);
        }
    }
    return wide;
}

constexpr wchar_t FIRST_ISOLATE = 0x2066;  // LRI, RLI and FSI follow one another
constexpr wchar_t LAST_ISOLATE = 0x2068;
constexpr wchar_t POP_ISOLATE = 0x2069;

// Uniscribe takes the paragraph's level from its caller: the system's character types give it,
// the first strong character outside an isolate deciding.
bool first_strong_is_right_to_left(const std::vector<wchar_t>& units) {
    std::vector<WORD> types(units.size());
    if (!GetStringTypeW(CT_CTYPE2, units.data(), static_cast<int>(units.size()), types.data())) {
        return false;
    }
    int isolates = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (units[i] >= FIRST_ISOLATE && units[i] <= LAST_ISOLATE) {
            ++isolates;
        } else if (units[i] == POP_ISOLATE) {
            isolates = isolates > 0 ? isolates - 1 : 0;
        } else if (isolates == 0 && types[i] == C2_LEFTTORIGHT) {
            return false;
        } else if (isolates == 0 && types[i] == C2_RIGHTTOLEFT) {
            return true;
        }
    }
    return false;
}

// The runs of one level with the unit each starts at, and the end as the last start.
std::vector<SCRIPT_ITEM> itemize(const std::vector<wchar_t>& units, bool right_to_left) {
    SCRIPT_CONTROL control{};
    SCRIPT_STATE state{};
    state.uBidiLevel = right_to_left ? 1 : 0;
    std::vector<SCRIPT_ITEM> items(units.size() + 2);
    int count = 0;
    if (FAILED(ScriptItemize(units.data(), static_cast<int>(units.size()),
                             static_cast<int>(items.size() - 1), &control, &state, items.data(),
                             &count))) {
        return {};
    }
    items.resize(static_cast<std::size_t>(count) + 1);
    return items;
}

}  // namespace

ParagraphOrder order_paragraph(std::span<const char32_t> text) {
    ParagraphOrder order;
    order.levels.assign(text.size(), 0);
    order.visual.resize(text.size());
    std::iota(order.visual.begin(), order.visual.end(), 0u);
    if (text.empty()) return order;
    const Wide wide = to_wide(text);
    order.right_to_left = first_strong_is_right_to_left(wide.units);
    const std::vector<SCRIPT_ITEM> items = itemize(wide.units, order.right_to_left);
    if (items.size() < 2) return order;  // out of memory: shown in reading order
    const std::size_t runs = items.size() - 1;
    std::vector<BYTE> levels(runs);
    for (std::size_t r = 0; r < runs; ++r) levels[r] = items[r].a.s.uBidiLevel;
    std::vector<int> visual_runs(runs);
    if (FAILED(ScriptLayout(static_cast<int>(runs), levels.data(), visual_runs.data(), nullptr))) {
        return order;
    }
    std::vector<std::uint32_t> visual;
    visual.reserve(text.size());
    for (const int r : visual_runs) {
        const auto run = static_cast<std::size_t>(r);
        const auto begin = static_cast<std::size_t>(items[run].iCharPos);
        const auto end = static_cast<std::size_t>(items[run + 1].iCharPos);
        for (std::size_t u = begin; u < end; ++u) {
            const std::size_t unit = (levels[run] & 1) != 0 ? end - 1 - (u - begin) : u;
            const std::uint32_t c = wide.code_point_of[unit];
            order.levels[c] = levels[run];
            // A surrogate pair is one code point, put once.
            if (visual.empty() || visual.back() != c) visual.push_back(c);
        }
    }
    order.visual = std::move(visual);
    return order;
}

}  // namespace tarvok::gui
