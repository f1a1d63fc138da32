#include "shaping/line_layout.hpp"

#include <hb.h>

#include <algorithm>

#include "platform/text_direction.hpp"
#include "shaping/text_runs.hpp"

namespace tarvok::gui {
namespace {

// Below the Hebrew block no character is right to left, nor a formatting character that could
// make text so: such a paragraph is all at level 0 without asking the algorithm.
constexpr char32_t FIRST_RIGHT_TO_LEFT_BLOCK = 0x0590;

ParagraphOrder order_of(std::span<const char32_t> text) {
    if (std::all_of(text.begin(), text.end(),
                    [](char32_t c) { return c < FIRST_RIGHT_TO_LEFT_BLOCK; })) {
        ParagraphOrder order;
        order.levels.assign(text.size(), 0);
        return order;  // `visual` left empty: reading order
    }
    return order_paragraph(text);
}

// The runs from left to right: by where their first code point stands on the line.
std::vector<std::size_t> visual_runs(const std::vector<TextRun>& runs, const ParagraphOrder& order,
                                     std::size_t length) {
    std::vector<std::size_t> indices(runs.size());
    for (std::size_t r = 0; r < runs.size(); ++r) indices[r] = r;
    if (order.visual.empty()) return indices;
    std::vector<std::uint32_t> position(length);
    for (std::size_t v = 0; v < order.visual.size(); ++v)
        position[order.visual[v]] = static_cast<std::uint32_t>(v);
    std::sort(indices.begin(), indices.end(), [&](std::size_t a, std::size_t b) {
        return position[runs[a].begin] < position[runs[b].begin];
    });
    return indices;
}

// Gives the shaper one run: its code points (those left out skipped), each with its own index as
// its cluster, and the text on either side for context (Arabic joins across a change of font).
void fill(hb_buffer_t* buffer, const ItemisedText& items, const TextRun& run,
          hb_language_t language) {
    const std::vector<char32_t>& text = items.shaped;
    const auto length = static_cast<int>(text.size());
    const auto* data = reinterpret_cast<const hb_codepoint_t*>(text.data());
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_codepoints(buffer, data, length, run.begin, 0);
    for (std::uint32_t i = run.begin; i < run.end; ++i) {
        if (text[i] != ItemisedText::LEFT_OUT) hb_buffer_add(buffer, text[i], i);
    }
    hb_buffer_add_codepoints(buffer, data, length, run.end, 0);
    hb_buffer_set_direction(buffer, (run.level & 1) != 0 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, static_cast<hb_script_t>(run.script));
    hb_buffer_set_language(buffer, language);
    hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_GRAPHEMES);
    unsigned flags = HB_BUFFER_FLAG_DEFAULT;
    if (run.begin == 0) flags |= HB_BUFFER_FLAG_BOT;
    if (run.end == text.size()) flags |= HB_BUFFER_FLAG_EOT;
    hb_buffer_set_flags(buffer, static_cast<hb_buffer_flags_t>(flags));
}

// Adds the shaped run to the line; returns whether it is plain (see LineLayout::plain). A code
// point no face draws counts as the replacement character it is shaped as, which is what
// drawing glyph by glyph shows for it too.
bool place(hb_buffer_t* buffer, const TextRun& run, const std::vector<char32_t>& text,
           const FontChain& chain, LineLayout& line) {
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    bool plain = run.level == 0 && count == run.end - run.begin;
    for (unsigned g = 0; g < count; ++g) {
        const hb_glyph_info_t& info = infos[g];
        const hb_glyph_position_t& at = positions[g];
        line.glyphs.push_back({info.codepoint, run.face, line.advance + at.x_offset, at.y_offset,
                               at.x_advance, info.cluster});
        line.advance += at.x_advance;
        line.clusters.push_back(info.cluster);
        if (!plain) continue;
        const std::uint32_t index = run.begin + g;
        plain = info.cluster == index && at.x_offset == 0 && at.y_offset == 0 &&
                chain.face_for(text[index]) == run.face &&
                info.codepoint == chain.glyph_of(run.face, text[index]);
    }
    return plain;
}

void add_paragraph(hb_buffer_t* buffer, std::span<const char32_t> text, std::uint32_t offset,
                   const FontChain& chain, LineLayout& line) {
    if (text.empty()) return;
    const ParagraphOrder order = order_of(text);
    const ItemisedText items = itemise(text, order.levels, chain);
    const std::size_t first_glyph = line.glyphs.size();
    const std::size_t first_cluster = line.clusters.size();
    for (const std::size_t r : visual_runs(items.runs, order, text.size())) {
        const TextRun& run = items.runs[r];
        fill(buffer, items, run, chain.language());
        hb_shape(chain.font(run.face), buffer, nullptr, 0);
        line.plain &= place(buffer, run, items.shaped, chain, line);
        line.clusters.push_back(run.begin);  // a run starts a cluster even when it draws nothing
    }
    for (std::size_t g = first_glyph; g < line.glyphs.size(); ++g) line.glyphs[g].cluster += offset;
    for (std::size_t c = first_cluster; c < line.clusters.size(); ++c) line.clusters[c] += offset;
}

// Clusters in reading order, each once.
void sort_clusters(LineLayout& line) {
    std::sort(line.clusters.begin(), line.clusters.end());
    line.clusters.erase(std::unique(line.clusters.begin(), line.clusters.end()),
                        line.clusters.end());
}

}  // namespace

LineShaper::LineShaper() : buffer_(hb_buffer_create()) {}

LineShaper::~LineShaper() {
    hb_buffer_destroy(buffer_);
}

LineLayout LineShaper::lay_out(std::span<const char32_t> text, const FontChain& chain) {
    LineLayout line;
    add_paragraph(buffer_, text, 0, chain, line);
    sort_clusters(line);
    return line;
}

LineLayout LineShaper::lay_out_path(std::span<const char32_t> text, const FontChain& chain,
                                    std::u32string_view separators) {
    LineLayout line;
    const auto is_separator = [&](std::size_t i) {
        return separators.find(text[i]) != std::u32string_view::npos;
    };
    std::size_t begin = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !is_separator(i)) continue;
        // Spaces around a separator (" / ") go with it, out of the components' own order.
        std::size_t end = i;
        while (end > begin && text[end - 1] == U' ') --end;
        std::size_t next = std::min(i + 1, text.size());
        while (next < text.size() && text[next] == U' ') ++next;
        add_paragraph(buffer_, text.subspan(begin, end - begin), static_cast<std::uint32_t>(begin),
                      chain, line);
        add_paragraph(buffer_, text.subspan(end, next - end), static_cast<std::uint32_t>(end),
                      chain, line);
        if (i == text.size()) break;
        begin = next;
        i = next - 1;
    }
    sort_clusters(line);
    return line;
}

}  // namespace tarvok::gui
