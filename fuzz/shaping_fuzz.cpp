// The layout of a line, on any UTF-8: as one paragraph and as a path, with a text font and a
// second face behind it (Arabic and Hebrew in the first, Devanagari in the second, so that every
// shaper and the change of face between runs are reached). The clusters must cover every code
// point once, in reading order, and every glyph must belong to one of them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "check.hpp"
#include "shaping/code_points.hpp"
#include "shaping/line_layout.hpp"

extern "C" {
extern const unsigned char tarvok_fuzz_text_font[];
extern const unsigned char tarvok_fuzz_text_font_end[];
extern const unsigned char tarvok_fuzz_indic_font[];
extern const unsigned char tarvok_fuzz_indic_font_end[];
}

namespace {

using tarvok::fuzz::check;
using tarvok::gui::FaceSource;

const tarvok::gui::FontChain& chain() {
    static const auto fonts = [] {
        const auto face = [](const unsigned char* begin, const unsigned char* end,
                             std::int32_t scale) {
            return FaceSource{{begin, static_cast<std::size_t>(end - begin)}, {}, 0, scale};
        };
        return std::make_unique<tarvok::gui::FontChain>(std::vector<FaceSource>{
            face(tarvok_fuzz_text_font, tarvok_fuzz_text_font_end, 13 * 64),
            face(tarvok_fuzz_indic_font, tarvok_fuzz_indic_font_end, 15 * 64 + 7)});
    }();
    return *fonts;
}

void check_layout(const tarvok::gui::LineLayout& line, std::size_t length, std::string_view input) {
    const auto& clusters = line.clusters;
    check(clusters.empty() == (length == 0), "clusters exactly when there is text", input);
    if (clusters.empty()) return;
    check(clusters.front() == 0, "the first cluster starts the text", input);
    check(clusters.back() < length, "every cluster starts inside the text", input);
    check(std::adjacent_find(clusters.begin(), clusters.end(),
                             [](std::uint32_t a, std::uint32_t b) { return a >= b; }) ==
              clusters.end(),
          "clusters in reading order, each once", input);
    for (const auto& glyph : line.glyphs) {
        check(std::binary_search(clusters.begin(), clusters.end(), glyph.cluster),
              "every glyph belongs to a cluster", input);
        check(glyph.face < chain().size(), "every glyph comes from a face of the chain", input);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static tarvok::gui::LineShaper shaper;
    const std::string_view input = tarvok::fuzz::as_text(data, size);
    const auto text = tarvok::gui::decode_utf8(input).text;
    check_layout(shaper.lay_out(text, chain()), text.size(), input);
    check_layout(shaper.lay_out_path(text, chain(), U"/\\"), text.size(), input);
    return 0;
}
