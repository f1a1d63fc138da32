#include "base/wtf8.hpp"

#include <cstddef>
#include <cstdint>

#include "base/utf16.hpp"
#include "base/utf8.hpp"

namespace tarvok {
namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";
constexpr std::size_t SURROGATE_BYTES = 3;

bool is_surrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}
bool is_high_surrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool is_low_surrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

std::uint8_t byte_at(std::string_view s, std::size_t i) {
    return static_cast<std::uint8_t>(s[i]);
}

// Whether the three bytes from `i` encode a surrogate: ED, then A0 to BF, then 80 to BF.
bool surrogate_at(std::string_view s, std::size_t i) {
    return i + SURROGATE_BYTES <= s.size() && byte_at(s, i) == 0xED && byte_at(s, i + 1) >= 0xA0 &&
           byte_at(s, i + 1) <= 0xBF && byte_at(s, i + 2) >= 0x80 && byte_at(s, i + 2) <= 0xBF;
}

char16_t surrogate_unit(std::string_view s, std::size_t i) {
    return static_cast<char16_t>(0xD000 | ((byte_at(s, i + 1) & 0x3F) << 6) |
                                 (byte_at(s, i + 2) & 0x3F));
}

void append_surrogate(std::string& out, char16_t unit) {
    out.push_back(static_cast<char>(0xED));
    out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
}

// Calls `run` for each stretch of `text` between its encoded surrogates and `surrogate` for
// each of those, in order. Cutting there changes nothing in how a stretch reads: ED never
// continues a sequence, so one cut short before it ends there anyway.
template <typename Run, typename Surrogate>
void split_at_surrogates(std::string_view text, Run run, Surrogate surrogate) {
    std::size_t start = 0;
    for (std::size_t i = text.find('\xED'); i != std::string_view::npos;
         i = text.find('\xED', i + 1)) {
        if (!surrogate_at(text, i)) continue;
        if (i > start) run(text.substr(start, i - start));
        surrogate(surrogate_unit(text, i));
        start = i + SURROGATE_BYTES;
    }
    if (start < text.size()) run(text.substr(start));
}

}  // namespace

std::string utf16_to_wtf8(std::u16string_view text) {
    std::string out;
    std::size_t start = 0;  // of the well-formed stretch not yet converted
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!is_surrogate(text[i])) continue;
        if (is_high_surrogate(text[i]) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
            ++i;  // a pair
            continue;
        }
        out += utf16_to_utf8(text.substr(start, i - start));
        append_surrogate(out, text[i]);
        start = i + 1;
    }
    if (start == 0) return utf16_to_utf8(text);  // well formed: the common case
    out += utf16_to_utf8(text.substr(start));
    return out;
}

std::u16string wtf8_to_utf16(std::string_view text) {
    std::u16string out;
    split_at_surrogates(
        text, [&out](std::string_view run) { out += utf8_to_utf16(run); },
        [&out](char16_t unit) { out.push_back(unit); });
    return out;
}

std::string wtf8_to_utf8_lossy(std::string_view text) {
    if (is_valid_utf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size());
    split_at_surrogates(
        text, [&out](std::string_view run) { out += to_utf8_lossy(run); },
        [&out](char16_t) { out += REPLACEMENT; });
    return out;
}

}  // namespace tarvok
